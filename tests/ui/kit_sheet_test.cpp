// Renders every component of the kit in both themes into PNG files in the build tree
// (kit-sheet/), for people to look at: primitives, layout, charts, brand pieces and
// Markdown, feedback, and the sheet. Animated pieces stand at fixed times.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/i18n.h"
#include "core/navigation.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "features/shared/session_pills.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/assets.h"
#include "ui/brand/brand_mark.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/orb.h"
#include "ui/brand/pills.h"
#include "ui/charts/card_grid.h"
#include "ui/charts/score_ring.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/async_body.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/tiles.h"
#include <engine/engine.h>
#include <engine/messenger.h>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {

// Answers every storage message at once with an empty QVariant and keeps nothing, so no run
// depends on values stored by an earlier one.
QCoro::Task<QVariant> memoryStorage(QString, QVariant) { co_return QVariant(); }

// Top-level surface of each picture. A plain QWidget would show the platform's own background, so
// this one fills itself with the page colour of the theme it stands in.
class Page : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), KitPalette::of(this).pageBg);
    }
};

// The colour is passed as a pointer to a theme member, not as a fixed value, so the same caption
// works in the dark and the light picture.
QWidget *caption(const QString &text)
{
    auto *t = new AppText(text, TextVariant::mono);
    t->setColor(&AppTheme::textFaint);
    return t;
}

// The last argument lets the row wrap, so long sets such as the eleven badges go onto further
// lines instead of widening the column.
QWidget *row(const QList<QWidget *> &children, qreal gap = 8) { return new HRow(children, gap, CrossAxis::center, MainAxis::start, true); }

QWidget *column(const QList<QWidget *> &children, qreal gap = 12) { return new VCol(children, gap); }

// Two columns side by side, so the pictures stay compact.
QWidget *columns(const QList<QWidget *> &left, const QList<QWidget *> &right)
{
    // Built without a parent, like the other pieces here; it gets an owner when it is added to a
    // page's layout.
    auto *w = new QWidget;
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(32);
    // Equal stretch shares the width and the top alignment keeps the shorter column from being
    // spread out. On a page 1180 wide with side margins of 28, each column gets about (1180 - 56 -
    // 32) / 2 = 546 pixels.
    h->addWidget(column(left), 1, Qt::AlignTop);
    h->addWidget(column(right), 1, Qt::AlignTop);
    return w;
}

// Stands in as the action for pieces that look different when they have one, such as buttons,
// tappable cards and the error box with a retry.
void noop() {}

// Returns a widget without an owner; render hands it to shoot, whose page deletes it after the
// picture. Each call builds a fresh set, once for each theme.
QWidget *primitivesPage()
{
    QList<QWidget *> left;
    left << caption("AppText variants");
    // Only the first entry is spelled std::pair: it fixes the element type of the list, and the
    // braces after it are converted to that type. The names go through fromUtf8 because the body
    // sample holds letters outside Latin-1.
    for (auto [v, name] : {std::pair{TextVariant::hero, "Hero 38"},
                           {TextVariant::display, "Display 30"},
                           {TextVariant::title, "Title 22"},
                           {TextVariant::heading, "Heading 18"},
                           {TextVariant::body, "Body 14 — görünürlük ve trafik"},
                           {TextVariant::label, "Label 14"},
                           {TextVariant::caption, "Caption 11"},
                           {TextVariant::mono, "Mono 11 eyebrow"}})
        left << new AppText(QString::fromUtf8(name), v);
    left << (new AppText("Muted body text that wraps onto a second line when the column is narrow enough.", TextVariant::body))->setMuted();
    left << (new AppText("Faint, cut to one line with an ellipsis because it is far too long to fit here.", TextVariant::body))
                ->setFaint()
                ->setMaxLines(1);
    left << (new AppText("Centred label", TextVariant::label))->setAlign(Qt::AlignHCenter);

    left << caption("AppBadge · Dot");
    QList<QWidget *> badges;
    for (auto [t, name] : {std::pair{Tone::brand, "brand"},
                           {Tone::accent, "accent"},
                           {Tone::success, "success"},
                           {Tone::warning, "warning"},
                           {Tone::serious, "serious"},
                           {Tone::danger, "danger"},
                           {Tone::info, "info"},
                           {Tone::neutral, "neutral"},
                           {Tone::cyan, "cyan"},
                           {Tone::violet, "violet"},
                           {Tone::magenta, "magenta"}})
        badges << new AppBadge(QString::fromLatin1(name), t);
    left << row(badges, 6);
    left << row({new AppBadge("Large badge", Tone::success, true), new Dot(Tone::success), new Dot(Tone::warning, true),
                 new Dot(Tone::danger, true), new Dot(Tone::info, true), new Dot(Tone::neutral)},
                10);

    left << caption("SoftTile · HueTile · IconView");
    QList<QWidget *> soft;
    // The two arrays are read in step, and both loops below run to a literal 9, so a new hue needs
    // an icon at the same place and a change to both loops.
    const Hue hues[] = {Hue::cyan, Hue::violet, Hue::magenta, Hue::lime, Hue::blue, Hue::danger, Hue::warning, Hue::success, Hue::neutral};
    const char *icons[] = {"language", "auto_awesome", "favorite", "bolt", "insights", "error", "warning", "check_circle", "settings"};
    for (int i = 0; i < 9; ++i)
        soft << new SoftTile(hues[i], Icon(icons[i]));
    left << row(soft, 6);
    QList<QWidget *> grad;
    for (int i = 0; i < 9; ++i)
        grad << new HueTile(hues[i], 40, Icon(icons[i]), 20);
    left << row(grad, 6);
    // Shows the ways to name an icon: by string, as an outline and by code point. The search icon
    // has no colour argument, so it falls back to its default.
    left << row({new IconView("home", 24, &AppTheme::text), new IconView(Icon::outline("business"), 24, &AppTheme::cyan),
                 new IconView("notifications", 24, &AppTheme::accent), new IconView("search", 24),
                 new IconView(Icon::fromCodePoint(0xe88a), 24, &AppTheme::magenta)});

    QList<QWidget *> right;
    right << caption("AppButton variants (md)");
    QList<QWidget *> variants;
    for (auto [v, name] : {std::pair{ButtonVariant::primary, "Primary"},
                           {ButtonVariant::accent, "Accent"},
                           {ButtonVariant::aurora, "Aurora"},
                           {ButtonVariant::secondary, "Secondary"},
                           {ButtonVariant::ghost, "Ghost"},
                           {ButtonVariant::danger, "Danger"}})
        variants << new AppButton(QString::fromLatin1(name), v, ButtonSize::md, noop);
    right << row(variants);
    right << caption("Sizes, icons, busy, disabled");
    right << row({(new AppButton("Large", ButtonVariant::accent, ButtonSize::lg, noop))->setIcon("bolt"),
                  (new AppButton("Medium", ButtonVariant::primary, ButtonSize::md, noop))->setTrailingIcon("arrow_forward"),
                  (new AppButton("Small", ButtonVariant::aurora, ButtonSize::sm, noop))->setIcon("add")});
    // Three states side by side: busy, a button given no action at all, and one that has an action
    // but is disabled.
    right << row({(new AppButton("Saving", ButtonVariant::primary, ButtonSize::md, noop))->setBusy(true)->setTrailingIcon("arrow_forward"),
                  new AppButton("No action", ButtonVariant::secondary, ButtonSize::md),
                  (new AppButton("Disabled", ButtonVariant::danger, ButtonSize::sm, noop))->setDisabled(true)});
    right << (new AppButton("Expanded accent button", ButtonVariant::accent, ButtonSize::lg, noop))->setExpand(true);

    right << caption("GlassCard");
    right << GlassCard::column({new AppText("Glass card", TextVariant::heading),
                                (new AppText("Padded 20, corner 12, card colours.", TextVariant::body))->setMuted()});
    // The empty braces are the missing tap action, which makes this card and the tinted one plain
    // surfaces; the hover card below passes noop and is tappable.
    auto *outline =
        GlassCard::column({new AppText("Outline card in the danger hue", TextVariant::label)}, 8, Hue::danger, {}, CardVariant::outline);
    right << outline;
    auto *tinted = GlassCard::column({new AppText("Tinted card, violet, radius 30 → 14", TextVariant::label)}, 8, Hue::violet, {},
                                     CardVariant::tinted);
    tinted->setRadius(30);
    right << tinted;
    auto *hover = GlassCard::column({new AppText("Tappable card, shown hovered", TextVariant::label)}, 8, Hue::cyan, noop);
    // shoot looks the card up by this name to send it an enter event, so the name has to match
    // there.
    hover->setObjectName("hoverCard");
    right << hover;
    right << caption("HRow (wrapping) · VCol");
    QList<QWidget *> chips;
    for (const char *c : {"keyword", "backlinks", "content", "traffic", "geo", "local", "monitors", "competitors"})
        chips << new AppBadge(QString::fromLatin1(c), Tone::cyan, true);
    right << new HRow(chips, 8, CrossAxis::center, MainAxis::start, true);
    return columns(left, right);
}

// Builds the layout pieces inside an AppScreen rather than a bare widget. Its inputs are found
// again by position in render, so their order here matters.
QWidget *layoutPage(QList<Skeleton *> *skeletons)
{
    // The controllers are static because the inputs keep using them after this function returns.
    // Both theme rows share them, which works because nothing types into the fields, so the second
    // picture shows the same texts.
    static TextController email("ada@example.org");
    static TextController password("secret-pass");
    static TextController wrong("not-an-address");
    static TextController notes("First line of a longer note\nsecond line");
    static TextController empty;

    // The two selectors differ in value type, QString and int, and in the last argument: the first
    // shares out its width, the second is scrollable.
    auto *seg = new Segmented<QString>(
        {{"all", "All", 24}, {"open", "Open", 7}, {"done", "Done", std::nullopt}}, "open", [](const QString &) {}, false);
    auto *scrollSeg = new Segmented<int>(
        {{1, "Overview", std::nullopt},
         {2, "Issues", 31},
         {3, "Keywords", std::nullopt},
         {4, "Backlinks", std::nullopt},
         {5, "Content", std::nullopt},
         {6, "Traffic", std::nullopt}},
        2, [](int) {}, true);

    auto *list = new ListGroup(Text("Site"), {});
    list->addRow(new AppListItem({.title = "example.org", .subtitle = Text("Last crawl 2 hours ago"), .icon = "language", .onTap = noop}));
    // A row takes either an icon, which gets a tile, or a ready-made leading widget such as this
    // dot; the rows in this group show both, along with rows with and without a tap.
    list->addRow(new AppListItem({.title = "Critical issues",
                                  .subtitle = Text("Fix these first"),
                                  .leading = new Dot(Tone::danger, true),
                                  .trailing = new AppBadge("12", Tone::danger),
                                  .onTap = noop}));
    list->addRow(new AppListItem({.title = "A title long enough to need a second line before it is cut off at the end",
                                  .subtitle = Text("Violet tile, no tap, no chevron"),
                                  .icon = "auto_awesome",
                                  .hue = Hue::violet}));
    list->addRow(new AppListItem({.title = "Delete site", .icon = "delete", .onTap = noop, .danger = true}));

    auto *skel = new SkeletonList(3, 44);
    for (Skeleton *s : skel->findChildren<Skeleton *>())
        *skeletons << s;

    QList<QWidget *> left;
    left << new Section({.eyebrow = Text("Overview"), .title = "This week", .actionLabel = Text("See all"), .onAction = noop},
                        {seg, scrollSeg});
    left << new AppInput(&email,
                         {.label = Text("E-mail"), .note = Text("We never share it."), .hint = Text("you@example.com"), .icon = "mail"});
    left << new AppInput(&password, {.label = Text("Password"), .icon = "lock", .obscure = true});
    // Has to stay the third AppInput on the page, after e-mail and password, because render
    // focuses inputs[2].
    left << new AppInput(
        &wrong, {.label = Text("Focused with an error"), .error = Text("Enter a valid e-mail address."), .icon = "alternate_email"});
    left << new AppInput(&empty, {.label = Text("Code"), .hint = Text("123456"), .letterSpacing = 6});
    left << new AppInput(&notes, {.label = Text("Notes"), .icon = "notes", .maxLines = std::nullopt, .minLines = 3});

    QList<QWidget *> right;
    right << list;
    right << caption("AppDivider (indent 0 and 68)");
    right << new AppDivider(0) << new AppDivider(68);
    right << caption("SkeletonList at 375 ms");
    right << skel;
    right << GlassCard::column({new EmptyState({.icon = "inbox",
                                                .title = "No notifications",
                                                .text = Text("New alerts about your sites show up here."),
                                                .actionLabel = Text("Refresh"),
                                                .onAction = noop})});
    right << new EmptyState({.icon = "warning", .title = "Warning tone", .tone = EmptyTone::warning});

    // The page is a complete screen, so render places it with zero margins instead of going
    // through the padded shoot.
    auto *screen = new AppScreen({.title = Text("Layout · AppScreen with back and refresh"), .onRefresh = noop}, {columns(left, right)});
    return screen;
}

QWidget *chartsPage()
{
    QList<QWidget *> left;
    left << caption("ScoreRing: none, 0, 42, 79.6, 95, 120 (sizes 48 · 64 · 100)");
    // No score and a score of 0 are separate cases, and 120 lies beyond the top of the scale, so
    // the ends can be compared with ordinary values.
    left << row({new ScoreRing(std::nullopt, 64, 6), new ScoreRing(0, 64, 6), new ScoreRing(42, 64, 6), new ScoreRing(79.6, 64, 6),
                 new ScoreRing(95, 64, 6), new ScoreRing(120, 48, 5)},
                18);
    left << row(
        {new ScoreRing(79.6, 100, 8, Text("Health")), new ScoreRing(88, 96, 8, Text("Score")), new ScoreRing(31, 100, 8, Text("Speed"))},
        24);
    left << caption("Sparkline · Bars · ProgressBar");
    left << new Sparkline({3, 5, 4, 8, 7, 11, 9, 14, 12, 16}, std::nullopt, 48);
    // Two series here are edge cases for scaling: {5, 5, 5} has a range of 5 - 5 = 0, and {4} has
    // a single point, so there is no step between points.
    left << row(
        {new Sparkline({5, 5, 5}, 70, 26), new Sparkline({1, 3, 2, 6, 4, 9}, 70, 26, &AppTheme::magenta), new Sparkline({4}, 70, 26)}, 16);
    left << new Bars({3, 6, 4, 9, 7, 12, 8, 10, 5, 13, 9, 15});
    left << new Bars({1, 2, 3, 4, 5, 6}, &AppTheme::violet);
    left << new ProgressBar(72, &AppTheme::accent);
    left << new ProgressBar(35, &AppTheme::cyan);
    // 130 is above a full bar, to show how an excess value is drawn next to 72 and 35.
    left << new ProgressBar(130, &AppTheme::danger);

    QList<QWidget *> right;
    right << caption("StatGrid of StatTiles (2 columns at this width)");
    // The position tile pairs a change of -3 with invert and the success tone, since a lower
    // position is the better one. The last tile has a change of exactly 0 and a long value to test
    // the fit.
    right << new StatGrid(
        {new StatTile({.label = "Clicks", .value = "12,480", .delta = 12.345, .spark = QList<double>{3, 4, 6, 5, 8, 9}}),
         new StatTile({.label = "Position",
                       .value = "4.2",
                       .delta = -3.0,
                       .spark = QList<double>{9, 8, 7, 6, 5},
                       .tone = Tone::success,
                       .invert = true}),
         new StatTile({.label = "Issues", .value = "31", .delta = 8.0, .tone = Tone::danger}),
         new StatTile({.label = "A very long value", .value = "1,234,567,890", .delta = 0.0, .hint = Text("last 28 days")})},
        12);
    right << caption("CardGrid min 200, max 3, 5 cards (2 columns here)");
    QList<QWidget *> cards;
    for (int i = 1; i <= 5; ++i)
        cards << GlassCard::column(
            {new AppText(QStringLiteral("Card %1").arg(i), TextVariant::label),
             (new AppText(i == 2 ? "Taller card: every cell in its row takes this height." : "Short", TextVariant::caption))->setMuted()});
    // In a column of about 546 pixels three cards would need 3 * 200 + 2 * 12 = 624, so two fit,
    // needing 412, and the five cards make three rows.
    right << new CardGrid(cards, 200, 3, 12);
    return columns(left, right);
}

// Hands the orb back through the pointer because render has to freeze it at a set time. The page
// owns it, so the pointer must not be used once the page is gone.
QWidget *brandPage(Orb **orb)
{
    QList<QWidget *> left;
    left << caption("BrandMark 24 · 34 · 56 · BrandRow");
    left << row({new BrandMark(24), new BrandMark(34), new BrandMark(56), new BrandRow(34)}, 24);
    left << caption("Orb 240 at 2 s");
    *orb = new Orb(240);
    left << row({*orb});
    left << caption("Header (eyebrow, title, subtitle, trailing OrgPill)");
    // The pill takes its organisation from the session that initTestCase sets up, so that has to
    // have run first.
    left << new Header(Text("Workspace"), "Sites", Text("Every site of the organisation"), qm::screens::orgPill());
    left << new Header(std::nullopt, "To-do", std::nullopt, new LanguagePill);
    left << caption("Underline 64 · 72");
    left << new AppText("Welcome back", TextVariant::display) << new Underline(64) << new Underline(72);

    QList<QWidget *> right;
    right << caption("LanguagePill · OrgPill · WebLink");
    right << row({new LanguagePill, qm::screens::orgPill(), webLink("/settings"), webLink("/billing", Text("Billing"))}, 12);
    right << caption("SeverityBadge · SeverityDot");
    // Each name gives a badge and a dot, ten pieces in all. The last name repeats the first with a
    // capital, to show how the case of the input is treated.
    QList<QWidget *> sev;
    for (const char *s : {"critical", "serious", "warning", "info", "Critical"})
        sev << new SeverityBadge(QString::fromLatin1(s)) << new SeverityDot(QString::fromLatin1(s));
    right << row(sev, 8);
    right << caption("PlanBadge");
    right << row({new PlanBadge("agency"), new PlanBadge("pro"), new PlanBadge("starter"), new PlanBadge("free"), new PlanBadge("")});
    right << caption("MarkdownText");
    // The adjacent literals join into one string, with \n ending each Markdown line. It mixes both
    // bullet signs, a numbered item, a rule, links inside and outside the application, raw tags
    // and stray asterisks, so that one picture covers them together.
    right << GlassCard::column(
        {new MarkdownText("# Crawl finished\n"
                          "Your site **example.org** scored *79.6* this week. Open the [issues page](/sites/1/issues) or "
                          "read [the guide](https://docs.example.org).\n\n"
                          "## What changed\n"
                          "- Fixed `robots.txt` rules\n"
                          "* Added **12** pages\n"
                          "3) Check <b>this</b> & <script>alert(1)</script>\n"
                          "---\n"
                          "### Note\n"
                          "Links like [this one](javascript:alert(1)) go nowhere; 2*3*4 stays as written.")});
    return columns(left, right);
}

QWidget *feedbackPage()
{
    QList<QWidget *> left;
    left << caption("ErrorBox with and without retry");
    // The box takes any exception as an exception_ptr. The first carries an ApiError with its own
    // message and a retry action; the second is a plain runtime_error without one.
    left << new ErrorBox(std::make_exception_ptr(ApiError(503, "unavailable", "The service is down for maintenance.")), noop);
    left << new ErrorBox(std::make_exception_ptr(std::runtime_error("x")));
    left << caption("AsyncBody: loading · error · data");
    // One recipe for three bodies: how to draw data, what to show while loading, and the retry
    // action. Only the value set afterwards differs.
    auto make = [] {
        return new AsyncBody<QString>([](const QString &v) { return GlassCard::column({new AppText(v, TextVariant::label)}); },
                                      [] { return new SkeletonList(2, 36); }, noop);
    };
    auto *loading = make();
    loading->setValue(state::AsyncValue<QString>::loading());
    auto *failed = make();
    failed->setValue(state::AsyncValue<QString>::failure(std::make_exception_ptr(ApiError(0, "offline", "No connection."))));
    auto *data = make();
    // Calling toLoading on a data value gives a loading state that still carries the old text,
    // unlike the bare loading() above, which has nothing to show but the placeholder.
    data->setValue(state::AsyncValue<QString>::data("Data (kept while reloading)").toLoading());
    left << loading << failed << data;
    return columns(left, {caption("Toasts above, a dialog over everything")});
}

// Writes the widget with all its children to a file such as kit-dark-charts.png, replacing one of
// the same name. Without QM_KIT_SHEET_DIR the files go to the temporary folder. A failed write
// fails the test but leaves only this function, so the later pictures are still made.
void save(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QM_KIT_SHEET_DIR", QDir::tempPath());
    QDir().mkpath(dir);
    const QString path = dir + "/" + name + ".png";
    QVERIFY(w->grab().save(path));
    qInfo() << "wrote" << path;
}

// Holds every placeholder at the same moment of its animation, so repeated runs give the same
// picture. It finds only those that exist already, so call it after the page is shown and its
// events have run.
void freezeSkeletons(QWidget *root)
{
    for (Skeleton *s : root->findChildren<Skeleton *>())
        s->freezeAt(375);
}

} // namespace

// Runs render once for each theme. For every picture it builds a page on the stack, gives it a
// ThemeHost, shows it, brings animated pieces to a fixed time and saves it; the page then deletes
// its contents at the end of its scope. Session, language, assets and engine are global state set
// up once in initTestCase and shared by both rows.
class KitSheetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<engine::Engine> m_engine;

private slots:
    void initTestCase()
    {
        m_engine = std::make_unique<engine::Engine>(engine::EngineProject{});
        EngineContext::set(m_engine.get());
        // Registered before the session is set below, so a storage message sent from then on finds
        // a handler.
        m_engine->messenger()->setHandler(QStringLiteral("quillmor/secure_storage"), engine::Side::Platform, &memoryStorage);
        assets::setRoot(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets");
        kittest::loadFonts();
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
        // The session pills follow the session through the application's container.
        providers::appContainer = std::make_unique<state::Container>(&providers::retryPolicy);
        // The current organisation set next is also the first in this list. With two entries the
        // pills show a session that has something to switch to.
        AuthStore::instance().setOrgs(
            {QJsonObject{{"id", "1"}, {"name", "Tovrane Digital Agency"}}, QJsonObject{{"id", "2"}, {"name", "Second"}}});
        AuthStore::instance().setOrg(QJsonObject{{"id", "1"}, {"name", "Tovrane Digital Agency"}});
        // Answers yes for every widget, so a screen that asks whether it can be closed is treated
        // as one that can.
        navigation::setNavigator({.canClose = [](const QWidget *) { return true; }});
    }
    // Repeats the clearing done in render, because a failed check there returns before reaching
    // it. The context is reset while m_engine is still alive, so it never points to a deleted
    // engine.
    void cleanupTestCase()
    {
        Toast::clearAll();
        feedback::rootNavigatorKey().clear();
        EngineContext::set(nullptr);
    }

    void render_data()
    {
        // The theme travels as an int, which a test column takes without further declaration, and
        // render casts it back to AppThemeMode.
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(AppThemeMode::dark);
        QTest::newRow("light") << int(AppThemeMode::light);
    }
    void render()
    {
        QFETCH(int, mode);
        const QString theme = QTest::currentDataTag();
        // Takes over the content: the local page owns it through the layout, so a widget passed in
        // is gone when the call returns. It sizes, shows, freezes and saves in that order, since
        // sizes and animations are only settled once the page has been shown.
        auto shoot = [&](QWidget *content, const QString &name, int width, bool padded) {
            Page page;
            auto *host = new ThemeHost(&page, AppThemeMode(mode));
            // Without a blend the theme applies at once; otherwise a picture could catch colours
            // halfway between two themes.
            host->setBlendDuration(0);
            auto *col = new QVBoxLayout(&page);
            col->setContentsMargins(padded ? 28 : 0, padded ? 24 : 0, padded ? 28 : 0, padded ? 28 : 0);
            col->addWidget(content);
            if (padded)
                col->addStretch(1);
            // heightForWidth gives -1 when the layout has no such rule, and the size hint then
            // decides. The extra 60 covers the top and bottom margins, 24 + 28 = 52.
            const int h = std::max(page.heightForWidth(width), content->sizeHint().height() + 60);
            page.resize(width, padded ? h : 1320);
            page.show();
            QCoreApplication::processEvents();
            freezeSkeletons(&page);
            if (auto *card = page.findChild<GlassCard *>("hoverCard")) {
                // No real pointer is over the card, so the enter event is made by hand. sendEvent
                // delivers it before returning and does not take ownership, so it can live on the
                // stack.
                QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
                QCoreApplication::sendEvent(card, &enter);
            }
            QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(&page), 10000); // hover and focus animations settle
            save(&page, "kit-" + theme + "-" + name);
        };

        shoot(primitivesPage(), "primitives", 1180, true);
        {
            QList<Skeleton *> skeletons;
            // Shot separately because it needs an active window for the focused field, which shoot
            // does not wait for.
            QWidget *screen = layoutPage(&skeletons);
            Page page;
            auto *host = new ThemeHost(&page, AppThemeMode(mode));
            host->setBlendDuration(0);
            auto *col = new QVBoxLayout(&page);
            col->setContentsMargins(0, 0, 0, 0);
            col->addWidget(screen);
            page.resize(1180, 1240);
            page.show();
            page.activateWindow();
            // The setFocus below needs the window to be active, or the picture would lack the
            // focus state.
            QVERIFY(QTest::qWaitForWindowActive(&page));
            QCoreApplication::processEvents();
            freezeSkeletons(&page);
            // The field with the error stands focused.
            const auto inputs = page.findChildren<AppInput *>();
            // Inputs come back in the order they were added, so index 2 is the field with the
            // error; moving the inputs in layoutPage changes which one is focused.
            inputs[2]->lineEdit()->setFocus();
            // Gaining focus can start animations, so the picture waits until they have ended.
            QTRY_VERIFY_WITH_TIMEOUT(qmtest::animationsDone(&page), 10000);
            save(&page, "kit-" + theme + "-layout");
        }
        shoot(chartsPage(), "charts", 1180, true);
        {
            Orb *orb = nullptr;
            QWidget *content = brandPage(&orb);
            Page page;
            auto *host = new ThemeHost(&page, AppThemeMode(mode));
            host->setBlendDuration(0);
            auto *col = new QVBoxLayout(&page);
            col->setContentsMargins(28, 24, 28, 28);
            col->addWidget(content);
            col->addStretch(1);
            // Uses the height the content needs at this width, but not less than 900.
            page.resize(1180, std::max(page.heightForWidth(1180), 900));
            page.show();
            QCoreApplication::processEvents();
            // The orb has to turn by itself once shown; it is then held at 2000 ms, the 2 s named
            // in the caption, so both themes show the same angle.
            QVERIFY(orb->isTurning());
            orb->freezeAt(2000);
            save(&page, "kit-" + theme + "-brand");
            page.hide();
            // Checked while the page still exists: a hidden orb must not be turning.
            QVERIFY(!orb->isTurning());
        }
        {
            Page page;
            auto *host = new ThemeHost(&page, AppThemeMode(mode));
            host->setBlendDuration(0);
            auto *col = new QVBoxLayout(&page);
            // The large top margin leaves free space above the content where the toasts can stand
            // without covering it.
            col->setContentsMargins(28, 220, 28, 28);
            col->addWidget(feedbackPage());
            col->addStretch(1);
            page.resize(1180, 760);
            page.show();
            // This page becomes the root before the first toast is raised, and the key is cleared
            // at the end of the block while the page is still alive, so it does not keep a deleted
            // widget.
            feedback::rootNavigatorKey().install(&page);
            Toast::success("Saved. The crawl starts in a minute.");
            Toast::error("The service answered with an error you can read in full on two lines because it is long.");
            Toast::info("Entering at 90 ms of its 180 ms entrance");
            // The entries are in the order they were raised, so index 2 is the info toast. It is
            // held at 90 of 180 ms, halfway in, as its text says, while the other two stand at the
            // end of their entrance.
            const auto toasts = Toast::entries();
            toasts[0]->freezeEntranceAt(180);
            toasts[1]->freezeEntranceAt(180);
            toasts[2]->freezeEntranceAt(90);
            QCoreApplication::processEvents();
            freezeSkeletons(&page);
            save(&page, "kit-" + theme + "-feedback");
            // Removes the toasts so that they do not appear in the dialog and sheet pictures taken
            // from the same page.
            Toast::clearAll();

            // A child of the page, so grabbing the page includes the dialog over the content.
            auto *dialog = new ConfirmDialog(&page, "Delete this site?",
                                             "Its crawls, issues and keywords go with it. This cannot be undone.", "Delete", true);
            QCoreApplication::processEvents();
            save(&page, "kit-" + theme + "-dialog");
            // Answers the dialog with a refusal to end it before the sheet opens on the same page.
            dialog->finish(false);

            auto *sheet = new AppSheet(&page, i18n::tr("settings.language"));
            auto *body = new QWidget;
            auto *v = new QVBoxLayout(body);
            v->setContentsMargins(0, 0, 0, 0);
            // Lists the available languages, with the check mark only on "en", the one loaded in
            // initTestCase; the others pass no trailing widget.
            for (const AppLocale &l : i18n::locales())
                v->addWidget(new AppListItem({.title = l.flag + "  " + l.name,
                                              .trailing = l.code == "en" ? new IconView("check", 20, &AppTheme::accent) : nullptr,
                                              .chevron = false}));
            sheet->setBody(body);
            sheet->openSheet();
            // The entrance exists only once the sheet is open, so the freeze comes after openSheet
            // and before the picture.
            sheet->freezeEntranceAt(200);
            QCoreApplication::processEvents();
            save(&page, "kit-" + theme + "-sheet");
            sheet->dismiss();
            feedback::rootNavigatorKey().clear();
        }
    }
};

QM_TEST_MAIN(KitSheetTest)
#include "kit_sheet_test.moc"
