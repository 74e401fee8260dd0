// Pictures of the pages, dark (Turkish) and light (English), at the window widths each
// page is looked at, rendered offscreen. They are for looking at; the test checks that
// each page rendered with its data. Organisation and inbox pages go to
// QM_ORG_SHOTS_DIR, the others to QM_SCREEN_SHOTS_DIR.
#include "test_main.h"
#include "core/format.h"
#include "core/prefs.h"
#include "desktop/project_fix.h"
#include "features/assistant/assistant_controller.h"
#include "features/assistant/assistant_screen.h"
#include "features/more/billing_screen.h"
#include "features/more/leads_screen.h"
#include "features/more/members_screen.h"
#include "features/more/more_screen.h"
#include "features/more/org_switcher_screen.h"
#include "features/more/reports_screen.h"
#include "features/more/social_screen.h"
#include "features/more/verify_email_screen.h"
#include "features/notifications/notifications_screen.h"
#include "features/overview/greeting.h"
#include "features/overview/overview_screen.h"
#include "features/settings/settings_push_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_sessions_screen.h"
#include "features/sites/backlinks_screen.h"
#include "features/sites/competitors_screen.h"
#include "features/sites/content_item_screen.h"
#include "features/sites/content_list_screen.h"
#include "features/sites/geo_screen.h"
#include "features/sites/issue_screen.h"
#include "features/sites/keyword_screen.h"
#include "features/sites/keywords_screen.h"
#include "features/sites/local_screen.h"
#include "features/sites/monitors_screen.h"
#include "features/sites/site_card.h"
#include "features/sites/site_detail_screen.h"
#include "features/sites/site_new_screen.h"
#include "features/sites/sites_screen.h"
#include "features/sites/source_folder_card.h"
#include "features/sites/traffic_screen.h"
#include "features/todo/todo_screen.h"
#include "git_run.h"
#include "screen_fixture.h"
#include "ui/charts/sparkline.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/glass_card.h"
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

using namespace qmtest;
using qm::ui::AppScreen;

namespace {

// When a page counts as shown with its data.
using Loaded = std::function<bool(const AppScreen *)>;

// Counts what shown() lists for the page, so content that exists but is not shown does not satisfy
// the condition. The number is a minimum: more items than n also pass.
template <class T>
Loaded atLeast(int n)
{
    return [n](const AppScreen *s) { return shown<T>(s).size() >= n; };
}

// Counts the children at any depth, visible or not, unlike atLeast. It suits pages where it
// matters that the tiles or cards exist, whether or not they can be seen yet.
template <class T>
Loaded everyChild(int n)
{
    return [n](const AppScreen *s) {
        settle();
        return s->findChildren<T *>().size() >= n;
    };
}

// No placeholder left (and, with `orError`, no error box either).
Loaded noPlaceholder(bool orError = false)
{
    // The condition is about absence, so a page that shows nothing at all also passes. That is why
    // shots() checks separately that the page has text.
    return [orError](const AppScreen *s) {
        for (auto *w : shown<QWidget>(s))
            if (qobject_cast<qm::ui::Skeleton *>(w) || (orError && qobject_cast<qm::ui::ErrorBox *>(w)))
                return false;
        return true;
    };
}

// One badge or one tile is enough. It does not ask for the placeholders to be gone, so it can hold
// while other parts of the page are still loading.
Loaded badgesOrTiles()
{
    return [](const AppScreen *s) { return !shown<qm::ui::AppBadge>(s).isEmpty() || !shown<qm::ui::StatTile>(s).isEmpty(); };
}

// Picks the output directory in shots(): org goes to orgDir, screens to screensDir.
enum class Folder { screens, org };
// With narrowOnly the usual width of 1360 is left out of the file name and other widths are added;
// fileName has examples.
enum class WidthInName { always, narrowOnly };

// One entry describes a page and the pictures wanted of it; shots_data turns it into one row for
// each theme and width. The entries use designated initialisers, which must follow the order of
// these fields, so moving a field means reordering the entries too.
struct Page {
    QString name;
    // Called once for each picture, after sign-in, so each row gets a new widget built with the
    // right theme and account. Building the list of pages creates no widgets.
    std::function<QWidget *()> make;
    // Polled again and again while the test waits, and checked once more before the picture, so it
    // must be cheap and must not change the page.
    Loaded loaded;
    // Each width makes a picture of its own. The default has to agree with the 1360 that fileName
    // treats as the usual width.
    QList<int> widths{1360};
    Folder folder = Folder::screens;
    WidthInName widthInName = WidthInName::narrowOnly;
    // Goes in front of the name in the file name, as in "data-geo-dark.png".
    QString prefix = {};
    // Pages that need an account in another state, such as one with an unverified address, set
    // these two together.
    QString email = kEmail;
    QString password = kPassword;
    // Empty means both themes, true means dark alone and false means light alone.
    // "competitors-atlas" uses it twice to get 980 in dark and 880 in light, without the other two
    // combinations.
    std::optional<bool> onlyDark = {}; // a width looked at in one theme only
};

const QString kSite = QStringLiteral("5e1a00000001");
// The site that initTestCase links to a git working tree. The "site" page waits for the state of
// that tree, so with an unlinked id its row would run into the timeout.
const QString kLinkedSite = QStringLiteral("5e1a00000008");

QList<Page> pages()
{
    // Turns a maker that takes a site id into one without arguments, bound to kSite. The cast
    // gives the different screens the one return type that Page::make expects.
    const auto site = [](auto make) { return [make] { return static_cast<QWidget *>(make(kSite)); }; };
    QList<Page> out{
        // The overview, the site list and a site page with a linked working tree.
        {.name = "overview",
         .make = [] { return new qm::OverviewScreen; },
         .loaded = everyChild<qm::ui::StatTile>(4),
         .widths = {1360, 980},
         .widthInName = WidthInName::always},
        {.name = "sites",
         .make = [] { return new qm::SitesScreen; },
         .loaded = everyChild<qm::sites::SiteCard>(12),
         .widths = {1360, 980},
         .widthInName = WidthInName::always},
        {.name = "site",
         .make = [] { return new qm::SiteDetailScreen(kLinkedSite); },
         .loaded =
             [](const AppScreen *s) {
                 // Waits for more than the card: the card can be there before its git state is,
                 // and a picture taken then would lack the change in the working tree.
                 settle();
                 const auto *card = s->findChild<qm::sites::SourceFolderCard *>();
                 return card && card->gitState() && s->findChildren<qm::ui::AppButton *>().size() >= 2;
             },
         .widths = {1360, 980},
         .widthInName = WidthInName::always},
        // The site screens.
        {.name = "site-new", .make = [] { return new qm::SiteNewScreen; }, .loaded = noPlaceholder(), .widthInName = WidthInName::always},
        {.name = "issues",
         .make = [] { return new qm::IssueScreen("5e1a00000005", "_all"); },
         .loaded = noPlaceholder(),
         .widthInName = WidthInName::always},
        {.name = "issue",
         .make = [] { return new qm::IssueScreen(kSite, "hreflang/invalid"); },
         .loaded = noPlaceholder(),
         .widthInName = WidthInName::always},
        {.name = "keywords",
         .make = site([](const QString &id) { return new qm::KeywordsScreen(id); }),
         .loaded = noPlaceholder(),
         .widthInName = WidthInName::always},
        {.name = "keyword",
         .make = [] { return new qm::KeywordScreen(kSite, "kw_cagri_5"); },
         .loaded = noPlaceholder(),
         .widthInName = WidthInName::always},
        {.name = "competitors",
         .make = [] { return new qm::CompetitorsScreen(kSite, "cagriodeme.com.tr"); },
         .loaded = noPlaceholder(),
         .widthInName = WidthInName::always},
        {.name = "competitors-atlas",
         .make = [] { return new qm::CompetitorsScreen("5e1a00000003", "kuzeyege.com"); },
         .loaded = noPlaceholder(),
         .widths = {980},
         .widthInName = WidthInName::always,
         .onlyDark = true},
        {.name = "competitors-atlas",
         .make = [] { return new qm::CompetitorsScreen("5e1a00000003", "kuzeyege.com"); },
         .loaded = noPlaceholder(),
         .widths = {880},
         .widthInName = WidthInName::always,
         .onlyDark = false},
        // The site data pages.
        {.name = "backlinks",
         .make = site([](const QString &id) { return new qm::BacklinksScreen(id); }),
         .loaded = badgesOrTiles(),
         .prefix = "data-"},
        {.name = "geo",
         .make = site([](const QString &id) { return new qm::GeoScreen(id); }),
         .loaded = badgesOrTiles(),
         .widths = {1360, 980},
         .prefix = "data-"},
        {.name = "local",
         .make = site([](const QString &id) { return new qm::LocalScreen(id); }),
         .loaded = badgesOrTiles(),
         .prefix = "data-"},
        {.name = "content",
         .make = site([](const QString &id) { return new qm::ContentListScreen(id); }),
         .loaded = badgesOrTiles(),
         .prefix = "data-"},
        {.name = "content-item",
         .make = [] { return new qm::ContentItemScreen(kSite, "c0de00010004"); },
         .loaded = badgesOrTiles(),
         .widths = {1360, 980},
         .prefix = "data-"},
        // A site whose review stage and counts agree, and an issue listing every affected page.
        {.name = "content-atlas",
         .make = [] { return new qm::ContentListScreen("5e1a00000005"); },
         .loaded = badgesOrTiles(),
         .widths = {1360, 980},
         .prefix = "data-"},
        {.name = "site-atlas",
         .make = [] { return new qm::SiteDetailScreen("5e1a00000005"); },
         .loaded = noPlaceholder(),
         .widths = {1360, 980},
         .prefix = "data-"},
        {.name = "issue-all-pages",
         .make = [] { return new qm::IssueScreen("5e1a0000000b", "missing_meta_description"); },
         .loaded = noPlaceholder(),
         .widths = {1360, 980},
         .prefix = "data-"},
        {.name = "traffic",
         .make = site([](const QString &id) { return new qm::TrafficScreen(id); }),
         .loaded = badgesOrTiles(),
         .prefix = "data-"},
        {.name = "monitors",
         .make = site([](const QString &id) { return new qm::MonitorsScreen(id); }),
         .loaded = badgesOrTiles(),
         .widths = {1360, 980},
         .prefix = "data-"},
        // The organisation and inbox pages.
        {.name = "todo",
         .make = [] { return new qm::TodoScreen; },
         .loaded = atLeast<qm::ui::GlassCard>(6),
         .widths = {1360, 980},
         .folder = Folder::org},
        {.name = "notifications",
         .make = [] { return new qm::NotificationsScreen; },
         .loaded = atLeast<qm::ui::GlassCard>(8),
         .widths = {1360, 980},
         .folder = Folder::org},
        {.name = "more", .make = [] { return new qm::MoreScreen; }, .loaded = atLeast<qm::ui::AppListItem>(12), .folder = Folder::org},
        {.name = "org-switcher",
         .make = [] { return new qm::OrgSwitcherScreen; },
         .loaded = atLeast<qm::ui::GlassCard>(2),
         .folder = Folder::org},
        {.name = "verify-email",
         .make = [] { return new qm::VerifyEmailScreen; },
         .loaded = atLeast<qm::ui::AppButton>(1),
         .folder = Folder::org,
         .email = "fresh@quillmor.example",
         .password = "fresh-pass-2026"},
        {.name = "members",
         .make = [] { return new qm::MembersScreen; },
         .loaded = atLeast<qm::ui::GlassCard>(3),
         .widths = {1360, 980},
         .folder = Folder::org},
        {.name = "billing", .make = [] { return new qm::BillingScreen; }, .loaded = atLeast<qm::ui::ProgressBar>(3), .folder = Folder::org},
        // The settings and organisation list pages; the hub with its version row.
        {.name = "settings",
         .make = [] { return new qm::SettingsScreen; },
         .loaded = [](const AppScreen *s) { return noPlaceholder(true)(s) && rowTitled(s, "Quillmor 1.3.2") != nullptr; },
         .widths = {1360, 980}},
        {.name = "push", .make = [] { return new qm::SettingsPushScreen; }, .loaded = noPlaceholder(true), .widths = {1360, 980}},
        {.name = "sessions", .make = [] { return new qm::SettingsSessionsScreen; }, .loaded = noPlaceholder(true)},
        {.name = "leads", .make = [] { return new qm::LeadsScreen; }, .loaded = noPlaceholder(true)},
        {.name = "social", .make = [] { return new qm::SocialScreen; }, .loaded = noPlaceholder(true)},
        {.name = "reports", .make = [] { return new qm::ReportsScreen; }, .loaded = noPlaceholder(true)},
    };
    return out;
}

// The name is also the tag of the data row, so it must differ between rows. With narrowOnly, "geo"
// in dark gives "data-geo-dark.png" at 1360 and "data-geo-dark-980.png" at 980. With always,
// "overview" gives "overview-dark-1360.png".
QString fileName(const Page &page, bool dark, int width)
{
    QString name = page.prefix + page.name + (dark ? "-dark" : "-light");
    if (page.widthInName == WidthInName::always || width != 1360)
        name += QStringLiteral("-%1").arg(width);
    return name + QStringLiteral(".png");
}

// The screens whose look follows what the program did: a selector's choice, the
// assistant's plan message, the verified address, an account without an organisation, the
// data-source strip without a code and the outreach status sheet. Each in both themes and
// both languages.
struct Shown {
    // Becomes part of the row's tag and so of the file name. Two entries with the same name would
    // write over each other's pictures.
    QString name;
    std::function<QWidget *()> make;
    // After the page shows its data: what the user did (a choice, a message, a tap).
    std::function<void(QWidget *)> act = {};
    // The account signed in for the picture. With noOrganisation the address is also used in the
    // scripted replies.
    QString email = kEmail;
    QString password = kPassword;
    // Makes shownChoices script the sign-in and profile replies without an organisation, whatever
    // the account itself has.
    bool noOrganisation = false;
};

// Returns the first child of the type that is visible within its window, or null. Null is a useful
// answer here: shownChoices reads it as "no placeholder left" when it asks for a Skeleton.
template <class T>
T *firstOf(QWidget *w)
{
    settle();
    for (auto *c : w->findChildren<T *>())
        if (c->isVisibleTo(w->window()))
            return c;
    return nullptr;
}

QList<Shown> shownPages()
{
    // Builds an action that picks an entry, counted from 0, in the first visible selector of the
    // page. If there is none, the page stays as it is.
    const auto choose = [](int index) {
        return [index](QWidget *s) {
            if (auto *bar = firstOf<qm::ui::SegmentedBase>(s))
                bar->choose(index);
        };
    };
    return {
        {.name = "traffic-7-days", .make = [] { return new qm::TrafficScreen("5e1a00000005"); }, .act = choose(0)},
        {.name = "content-published", .make = [] { return new qm::ContentListScreen("5e1a00000005"); }, .act = choose(2)},
        {.name = "assistant-plan",
         .make = [] { return new qm::AssistantScreen; },
         .act =
             [](QWidget *) {
                 // The assistant is held by the app container, not by the screen. So the action
                 // ignores the widget it gets and sends the message through the controller, and
                 // the chat outlives the page.
                 auto &assistant = qm::providers::appContainer->notifier(qm::assistant_controller::assistantProvider);
                 assistant.clear(); // the chat of an earlier picture is kept
                 assistant.send("Hi");
             },
         .email = "fresh@quillmor.example",
         .password = "fresh-pass-2026"},
        {.name = "verify-email-verified", .make = [] { return new qm::VerifyEmailScreen; }},
        {.name = "overview-no-org", .make = [] { return new qm::OverviewScreen; }, .noOrganisation = true},
        {.name = "more-no-org", .make = [] { return new qm::MoreScreen; }, .noOrganisation = true},
        {.name = "backlinks-no-code", .make = [] { return new qm::BacklinksScreen(kSite); }},
        {.name = "backlinks-status-sheet",
         .make = [] { return new qm::BacklinksScreen(kSite); },
         .act =
             [](QWidget *s) {
                 // Found by object name, as a page can hold many Tappables. The press goes through
                 // the accessibility entry, so no mouse position has to be worked out.
                 if (auto *badge = s->findChild<qm::ui::Tappable *>(QStringLiteral("outreachStatus")))
                     badge->accessiblePress();
             }},
    };
}

} // namespace

// Lets data rows carry whole Page and Shown values. The macros must stand outside the unnamed
// namespace, and before the class that uses the types as columns.
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(Shown)

class ScreenShotsTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    // Both directories are set once in initTestCase and then read by the picture tests.
    QString screensDir;
    QString orgDir;
    // Holds the preferences file and the linked working tree for the whole run. QTemporaryDir
    // deletes them when it is destroyed.
    QTemporaryDir tmp;

private Q_SLOTS:
    // Runs once before the first row and prepares what the pictures share: directories,
    // preferences, the service, a linked working tree and a fixed time. If a check fails here, Qt
    // Test skips the test functions.
    void initTestCase()
    {
        screensDir = shotsDir("QM_SCREEN_SHOTS_DIR");
        orgDir = shotsDir("QM_ORG_SHOTS_DIR");
        QVERIFY(!screensDir.isEmpty() && !orgDir.isEmpty());
        // Keeps the preferences in a file of the test's own, so a run neither reads nor changes
        // the settings of the person running it. It is set before the fixture starts.
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        fx.start();
        // The site page shows a linked working tree with a change in it.
        const QString tree = tmp.filePath("pembepati-web");
        QVERIFY(QDir().mkpath(tree));
        // Makes a repository on branch main with one empty commit. The name and address are given
        // with -c, because git refuses to commit on a machine where no identity is set up.
        for (const QStringList &args :
             {QStringList{"init", "-q", "-b", "main"}, QStringList{"commit", "-q", "--allow-empty", "-m", "first"}})
            QVERIFY(git(tree, QStringList{"-c", "user.name=T", "-c", "user.email=t@example.com"} + args).code == 0);
        // Written after the commit and never added, so git reports it as a change. Created earlier
        // and committed, it would leave the tree with nothing to show.
        writeFile(tree + "/index.html", "<h1>Pembe Pati</h1>\n");
        // Waits for the result, so the link is in place before the first page is made.
        wait(qm::ProjectFix::setDir(kLinkedSite, tree));
        // The fixtures' moment, so that ages read as they would on the day.
        const QDateTime now = QDateTime::fromString(QStringLiteral("2026-12-15T12:40:00Z"), Qt::ISODate);
        // Fixes the time used for formatting, since ages counted from the real clock would change
        // the pictures from day to day.
        qm::format::setClock([now] { return now; });
        // The overview has a clock of its own and gets local time: 12:40 UTC becomes 15:40 on a
        // machine set to UTC+3.
        qm::overview::setClockForTesting([now] { return now.toLocalTime(); });
    }

    // Crosses pages, themes and widths. "overview" with two widths gives four rows, while each
    // "competitors-atlas" entry gives one, because its onlyDark rules out the other theme.
    void shots_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const Page &page : pages())
            for (bool dark : {true, false})
                for (int width : page.widths)
                    if (!page.onlyDark || *page.onlyDark == dark)
                        QTest::newRow(qPrintable(fileName(page, dark, width))) << page << dark << width;
    }

    // Takes one picture: clears the last page, sets up theme and account, shows the page, waits
    // for its data and for animations to end, then saves it. The look and the sign-in come before
    // page.make(), so the page is built in its final state.
    void shots()
    {
        QFETCH(Page, page);
        QFETCH(bool, dark);
        QFETCH(int, width);
        fx.show(new QWidget); // the last page goes before the session it shows ends
        settle();
        fx.reset();
        // No language is passed here, unlike in shownChoices, where each row names one.
        fx.useLook(dark);
        fx.signIn(page.email, page.password);

        // The width comes from the row. The height of 860 is that of the window, and the page may
        // be longer.
        QWidget *made = fx.show(page.make(), {width, 860});
        // IssueScreen is a wrapper and the AppScreen to photograph is its page(). The other
        // screens are AppScreens themselves, and the check below stops the row if neither case
        // holds.
        auto *issue = qobject_cast<qm::IssueScreen *>(made);
        auto *screen = qobject_cast<AppScreen *>(issue ? issue->page() : made);
        QVERIFY(screen);
        const Loaded loaded = page.loaded;
        // The first wait is for the data alone and has the shorter limit, so a page that never
        // loads fails here and not in the longer wait for animations.
        QVERIFY(spinUntil([&] { return loaded(screen); }, 5000));
        // Both conditions must hold at the same moment, because the page may still change its
        // content while animations run.
        QVERIFY(spinUntil([&] { return qmtest::animationsDone(fx.root.get()) && loaded(screen); },
                          10000)); // fades and the overview's wait for the site list
        QVERIFY(page.loaded(screen));
        // Catches an empty page, which the conditions that look for placeholders would accept.
        QVERIFY(!textsIn(screen).isEmpty());
        const QImage image = shootWholePage(fx.root.get(), screen, width);
        QVERIFY(!image.isNull());
        const QString dir = page.folder == Folder::org ? orgDir : screensDir;
        // save() returns false when the file cannot be written, so a missing or read-only
        // directory fails the row.
        QVERIFY(image.save(dir + QLatin1Char('/') + fileName(page, dark, width)));
    }

    // Crosses each page with two themes, two languages and two widths, so one entry gives eight
    // pictures. A tag reads like "shown-traffic-7-days-dark-tr-1360" and is used as the file name.
    void shownChoices_data()
    {
        QTest::addColumn<Shown>("page");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("width");
        for (const Shown &page : shownPages())
            for (bool dark : {true, false})
                for (const char *language : {"tr", "en"})
                    for (int width : {1360, 980})
                        QTest::addRow("shown-%s-%s-%s-%d", qPrintable(page.name), dark ? "dark" : "light", language, width)
                            << page << dark << QString::fromLatin1(language) << width;
    }
    // Like shots(), but with an action after the page has loaded and with scripted replies from
    // the service. The replies are set up before sign-in, as signing in already uses one of them.
    void shownChoices()
    {
        QFETCH(Shown, page);
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(int, width);
        // An empty widget takes the place of the last page before the reset, for the same reason
        // as in shots().
        fx.show(new QWidget);
        settle();
        fx.reset();
        fx.useLook(dark, language);
        if (page.noOrganisation) {
            // A sign-in reply that names no organisation ("org": null).
            const auto tokens = fx.service.server->signInDirectly(page.email);
            // Shared by both replies below, so that signing in and reading the profile describe
            // the same user.
            const QJsonObject user{{"email", page.email}, {"name", "Derya Aksoy"}, {"emailVerified", true}};
            fx.service.server->script(qm::standin::Script::answer("auth/login", 200,
                                                                  QJsonObject{{"ok", true},
                                                                              {"data",
                                                                               QJsonObject{{"accessToken", tokens.accessToken},
                                                                                           {"refreshToken", tokens.refreshToken},
                                                                                           {"user", user},
                                                                                           {"org", QJsonValue::Null},
                                                                                           {"orgs", QJsonArray()}}}}));
            // The profile has to agree with the sign-in reply. Answered normally, a later read of
            // "me" could bring an organisation back into the session.
            fx.service.server->script(
                qm::standin::Script::answer(
                    "me", 200,
                    QJsonObject{{"ok", true}, {"data", QJsonObject{{"user", user}, {"org", QJsonValue::Null}, {"orgs", QJsonArray()}}}})
                    .onMethod("GET")
                    .repeat(0));
        }
        // A data source that fails without telling its code.
        fx.service.server->script(
            qm::standin::Script::answer("sites/" + kSite + "/backlinks", 200,
                                        QJsonObject{{"ok", true},
                                                    {"data",
                                                     QJsonObject{{"latest", QJsonObject{{"backlinks", 1200}, {"referringDomains", 87}}},
                                                                 {"dataSource", QJsonObject{{"ok", false}, {"connected", true}}}}}})
                .onMethod("GET")
                .repeat(0));
        // Comes after the scripts above, so that both the sign-in and the first requests of the
        // page meet them.
        fx.signIn(page.email, page.password);
        QWidget *made = fx.show(page.make(), {width, 860});
        // Text is asked for as well as the absence of placeholders, because a page that has not
        // built anything yet has no placeholder either.
        QVERIFY(spinUntil([&] { return !textsIn(made).isEmpty() && !firstOf<qm::ui::Skeleton>(made); }, 5000));
        QVERIFY(spinUntil([&] { return qmtest::animationsDone(fx.root.get()); }, 10000));
        // The action runs on a loaded, resting page. It can start a new request or open a sheet,
        // so both placeholders and animations are waited for again afterwards.
        if (page.act) {
            page.act(made);
            QVERIFY(spinUntil([&] { return qmtest::animationsDone(fx.root.get()) && !firstOf<qm::ui::Skeleton>(made); },
                              10000)); // the reply, the list and the sheet's entrance
        }
        auto *screen = qobject_cast<AppScreen *>(made);
        // Looked for from the root, since an open sheet need not be part of the page widget.
        const bool sheet = fx.root->findChild<qm::ui::AppSheet *>() != nullptr;
        // With a sheet open, or for a screen that is not an AppScreen, the window is taken as it
        // stands. A picture of the page alone would miss the sheet.
        const QImage image = screen && !sheet ? shootWholePage(fx.root.get(), screen, width) : fx.root->grab().toImage();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(screensDir + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png")));
    }

    // The keyboard's ring on the controls of the notifications header and on the hub's
    // update check, in both themes: each control focused in turn, its surroundings cut out.
    void focusRings_data()
    {
        // One column is enough: the pages, the size and the account are the same for both themes.
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    // Runs the same steps for two pages through ringOn. A failed check inside that lambda leaves
    // the lambda, not the test function, so the second page is still tried; the row is marked as
    // failed all the same.
    void focusRings()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Gets the finished page and a function that finds its controls. That function is polled,
        // and an empty list means "not ready yet".
        const auto ringOn = [&](QWidget *page, const std::function<QList<QWidget *>()> &controls, const QString &name) {
            fx.show(new QWidget);
            settle();
            fx.reset();
            fx.useLook(dark);
            fx.signIn(kEmail, kPassword);
            QWidget *made = fx.show(page, {1360, 860});
            QList<QWidget *> found;
            // The assignment in the condition keeps the list from the last poll, which is the one
            // the loop below goes through.
            QVERIFY(spinUntil([&] { return !(found = controls()).isEmpty(); }, 5000));
            QVERIFY(spinUntil([&] { return qmtest::animationsDone(fx.root.get()); }, 10000));
            // A widget gets the keyboard focus only in an active window, so without this the
            // hasFocus() check below would time out.
            made->window()->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(made->window()));
            for (qsizetype i = 0; i < found.size(); ++i) {
                // The reason given is the Tab key, as the pictures are about the ring that
                // keyboard users see.
                found[i]->setFocus(Qt::TabFocusReason);
                QTRY_VERIFY(found[i]->hasFocus());
                // The ring may fade in, so the picture waits for it to reach its final look.
                QVERIFY(spinUntil([&] { return qmtest::animationsDone(made->window()); }, 10000));
                QWidget *window = made->window();
                // Leaves 40 pixels free at the left and right and 24 above and below, so that the
                // ring is not cut off. A control of 36 by 36 gives a picture of 116 by 84.
                const QRect area(found[i]->mapTo(window, QPoint(-40, -24)), found[i]->size() + QSize(80, 48));
                // Pictures of both pages go to orgDir, with names like
                // "focus-notifications-0-dark.png". The number is the position in the list of
                // controls.
                QVERIFY(window->grab(area).save(orgDir + QStringLiteral("/focus-%1-%2-%3.png").arg(name).arg(i).arg(theme)));
            }
        };
        // Created here and not inside ringOn, because the function that finds the controls needs
        // the pointer too.
        auto *notifications = new qm::NotificationsScreen;
        ringOn(
            notifications,
            [notifications] {
                QList<QWidget *> out;
                // The order fixes the numbers in the file names: done_all is 0 and tune is 1.
                for (const char *name : {"done_all", "tune"})
                    if (auto *w = notifications->findChild<QWidget *>(QString::fromLatin1(name)); w && w->isVisible())
                        out << w;
                // Returns nothing until both controls are visible. A list with one of them would
                // end the wait early and shift the numbering.
                return out.size() == 2 ? out : QList<QWidget *>();
            },
            QStringLiteral("notifications"));
        auto *settings = new qm::SettingsScreen;
        ringOn(
            settings,
            [settings] {
                // Picks the first visible caption link that accepts focus by Tab and click. Links
                // with another focus policy or style are passed over.
                for (auto *t : settings->findChildren<qm::ui::AppLink *>())
                    if (t->variant() == qm::ui::LinkVariant::caption && t->focusPolicy() == Qt::StrongFocus && t->isVisible())
                        return QList<QWidget *>{t};
                // No such link yet: the empty list makes ringOn ask again until its time limit.
                return QList<QWidget *>();
            },
            QStringLiteral("settings-check"));
    }
};

// The pages are real widgets, so this test needs the main function with a GUI, unlike a test of
// plain logic.
QM_TEST_MAIN(ScreenShotsTest)
#include "screen_shots_test.moc"
