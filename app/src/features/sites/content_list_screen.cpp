/*
 * Shows a site's content pieces for one chosen stage and lets a user with write rights ask the
 * service for a new piece. The watched provider feeds two paths: the body turns the loaded list
 * into cards, and a watcher keeps a copy in m_items for the counts on the stage buttons. Both sort
 * pieces with the same matches function, so a count and the cards under it follow one rule.
 * Changing the stage rebuilds the body from the current list. A successful request invalidates
 * that provider, which is how the new piece reaches the list.
 */
#include "features/sites/content_list_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/app_input.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"

namespace qm {

namespace content {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Compares exactly, including case. The list holds plain literals, so callers can write a braced
// set of statuses inline.
bool oneOf(const QString &status, std::initializer_list<const char *> list)
{
    for (const char *s : list)
        if (status == QLatin1String(s))
            return true;
    return false;
}

// The lower bound of each band belongs to it: 80 is success, 79.9 and 60 are warning, 59.9 is
// danger.
Tone eeatTone(double score) { return score >= 80 ? Tone::success : score >= 60 ? Tone::warning : Tone::danger; }

// Builds one card from the raw object. Values that the text closures and the tap handler need are
// copied into them, so none of these refers back to the map after this function returns.
QWidget *card(const QString &siteId, const QJsonObject &map)
{
    const ContentItem item(map);
    const QString status = item.status();
    QList<QWidget *> badges;
    // The raw status is passed along as the fallback text, so a status without a translation can
    // still be named on the badge.
    badges << new ui::AppBadge(Text::of([status] { return i18n::trOr(QStringLiteral("content.status.") + status, status); }),
                               statusTone(status));
    if (item.type() == QLatin1String("page_update"))
        badges << new ui::AppBadge(Text::tr(QStringLiteral("content.pageUpdate")), Tone::neutral);
    // A piece without a score gets no badge at all, which keeps a missing score distinct from a
    // score of 0.
    if (const auto score = item.eeatScore())
        badges << new ui::AppBadge(Text::of([s = *score] { return QStringLiteral("E-E-A-T ") + format::fmtNumber(s); }), eeatTone(*score));

    const std::optional<qint64> words = item.wordCount();
    // At most three keywords go on the card: with five stored, the last two are left out. The
    // stored list itself is not changed.
    const QString keywords = item.targetKeywords().mid(0, 3).join(QStringLiteral(", "));
    const std::optional<QString> scheduled = item.scheduledFor();
    const QJsonValue created = map.value(QStringLiteral("createdAt"));
    auto *meta =
        (new AppText(Text::of([words, keywords, scheduled, created] {
                         QStringList parts;
                         // A missing word count and a count of 0 both read as having no text yet;
                         // the number is shown from 1 upwards.
                         parts << (!words || *words < 1 ? i18n::tr(QStringLiteral("content.noText"))
                                                        : i18n::tr(QStringLiteral("content.words"), {{QStringLiteral("count"), *words}}));
                         parts << keywords;
                         if (scheduled)
                             parts << i18n::tr(QStringLiteral("content.scheduledFor"), {{QStringLiteral("date"), *scheduled}});
                         parts << format::fmtAgo(created);
                         return parts.join(QStringLiteral(" · "));
                     }),
                     TextVariant::caption))
            ->setMuted();
    const QString path = Routes::contentItem(siteId, models::js(map, QStringLiteral("id")));
    auto *c = ui::GlassCard::column({new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true),
                                     (new AppText(models::js(map, QStringLiteral("title")), TextVariant::label))->setMaxLines(2), meta});
    // The path is worked out beforehand and captured by value; the card is captured as the widget
    // the navigation starts from.
    c->setOnTap([c, path] { screens::open(c, path); });
    return c;
}

// Built outside the coroutine: g++ 12 mishandles braced temporaries in coroutine frames.
std::function<QCoro::Task<QJsonValue>()> requestAction(const QString &siteId, const QString &title, const QString &keywords)
{
    // The body is put together once, here, so edits made in the fields after sending do not alter
    // a request under way. Keywords go through keywordList, so "a, ,b" is sent as an array of "a"
    // and "b", and an empty field as an empty array.
    const QJsonObject body{{QStringLiteral("title"), title.trimmed()},
                           {QStringLiteral("targetKeywords"), QJsonArray::fromStringList(keywordList(keywords))},
                           {QStringLiteral("generate"), true}};
    return [siteId, body] { return api::requestContent(siteId, body); };
}

} // namespace

// The three named stages do not overlap, but they do not cover every status: "failed", or one
// unknown here, matches only Filter::all. A new status must be added to a case below or it shows
// up under "all" alone.
bool matches(Filter filter, const QString &status)
{
    switch (filter) {
    case Filter::review: return oneOf(status, {"draft", "review", "generating", "idea", "planned"});
    case Filter::scheduled: return oneOf(status, {"approved", "scheduled"});
    case Filter::published: return status == QLatin1String("published");
    case Filter::all: return true;
    }
    return true;
}

// Finer than the stages: "review" and "generating" share a stage in matches but differ in tone.
// Statuses not named here, such as "idea" and "planned", come out neutral.
Tone statusTone(const QString &status)
{
    if (status == QLatin1String("published"))
        return Tone::success;
    if (oneOf(status, {"review", "draft"}))
        return Tone::accent;
    if (oneOf(status, {"approved", "scheduled"}))
        return Tone::brand;
    if (status == QLatin1String("failed"))
        return Tone::danger;
    if (status == QLatin1String("generating"))
        return Tone::info;
    return Tone::neutral;
}

QStringList keywordList(const QString &text)
{
    QStringList out;
    // Trimming comes before the empty test, so a piece of blanks is dropped too: " seo, , tools,"
    // gives "seo" and "tools".
    for (const QString &piece : text.split(QLatin1Char(',')))
        if (const QString k = piece.trimmed(); !k.isEmpty())
            out << k;
    return out;
}

RequestSheet::RequestSheet(QString siteId, ui::AppSheet *sheet, QWidget *parent)
    : QWidget(parent),
      m_siteId(std::move(siteId)),
      m_sheet(sheet),
      m_title(new ui::TextController({}, this)),
      m_keywords(new ui::TextController({}, this)),
      m_submit(new screens::FormSubmit(this, [this] { sync(); }))
{
    // The title is required and the keywords are optional, which is why only the title's changes
    // are connected to sync further down.
    ui::AppInput::Options title{.label = Text::tr(QStringLiteral("content.titleField"))};
    ui::AppInput::Options keywords{.label = Text::tr(QStringLiteral("content.keywordsField")),
                                   .note = Text::tr(QStringLiteral("content.keywordsHint"))};
    m_send = new ui::AppButton(Text::tr(QStringLiteral("content.requestAction")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                               [this] { async::detach(request(), QStringLiteral("content")); });
    auto *column = new ui::VCol({(new AppText(Text::tr(QStringLiteral("content.requestText")), TextVariant::body))->setMuted(),
                                 new ui::AppInput(m_title, title), new ui::AppInput(m_keywords, keywords), m_send},
                                12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);
    connect(m_title, &ui::TextController::textChanged, this, [this] { sync(); });
    // Sets the starting state: the title is still empty, so the send button begins disabled. It
    // has to come after m_send is created, because sync uses that pointer.
    sync();
}

// Derives both button states from the submit helper and the title field, so it can be called at
// any time. It runs on title edits and as the callback given to FormSubmit.
void RequestSheet::sync()
{
    m_send->setBusy(m_submit->isBusy());
    // Outer blanks do not count towards the minimum of five: "  blog " has four characters and
    // stays disabled, "blogs" enables the button.
    m_send->setDisabled(m_title->text().trimmed().size() < 5);
}

QCoro::Task<> RequestSheet::request()
{
    // Repeats the button's condition because this method is public and can be called without going
    // through the button.
    if (m_title->text().trimmed().size() < 5)
        co_return;
    co_await m_submit->sent(requestAction(m_siteId, m_title->text(), m_keywords->text()), requested());
}

// The success text is translated when the request is sent, while the closure runs later with the
// reply, whose content is not used.
screens::FormSubmit::Success RequestSheet::requested()
{
    return {.toast = i18n::tr(QStringLiteral("content.requested")), .then = [this, siteId = m_siteId](const QJsonValue &) {
                providers::appContainer->invalidate(providers::contentListProvider(siteId));
                // The pointer is guarded, so a sheet destroyed in the meantime, or none given at
                // all, skips the close.
                if (m_sheet)
                    m_sheet->close(true);
            }};
}

} // namespace content

namespace {

using content::Filter;
using ui::Text;

// Counts over the unfiltered list, so the numbers on the buttons do not depend on which stage is
// selected.
int countOf(const providers::Maps &items, Filter filter)
{
    int n = 0;
    for (const QJsonObject &item : items)
        n += content::matches(filter, ContentItem(item).status());
    return n;
}

// Takes the site id by value because the coroutine can outlive the caller's string while the sheet
// is open.
QCoro::Task<> openSheet(QWidget *context, QString siteId)
{
    // Built before the co_await: g++ 12 mishandles temporaries inside it.
    const QString title = i18n::tr(QStringLiteral("content.request"));
    const std::function<QWidget *(ui::AppSheet &)> body = [siteId](ui::AppSheet &sheet) {
        return new content::RequestSheet(siteId, &sheet);
    };
    co_await feedback::showAppSheet(context, title, body);
}

} // namespace

// The refresh closure copies id while the base class is being set up, which happens before the
// member initialiser moves from it; swapping in a move there would leave m_id empty.
ContentListScreen::ContentListScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("content.title")),
                     .onRefresh = [id] { screens::startRefresh(providers::contentListProvider(id)); }},
                    {}, parent),
      m_id(std::move(id))
{
    auto *watcher = new state::Watcher(this);
    screens::followCanWrite(*watcher, m_canWrite, [this] { buildControls(); });
    m_controls = new ui::Slot;
    addChild(m_controls);
    m_body = new screens::CellBody<providers::Maps>(
        providers::contentListProvider(m_id), [this](const providers::Maps &items) { return buildList(items); },
        [] { return new ui::SkeletonList(5, 96); });
    addChild(m_body);
    // Draws the controls once before the list has loaded, with counts of 0 from the empty m_items.
    buildControls();

    watcher->watch(providers::contentListProvider(m_id), [this](const state::AsyncValue<providers::Maps> &v) {
        // Counts over the loaded list; over none while nothing is loaded.
        const providers::Maps items = v.valueOr({});
        // An equal list leaves the controls alone. Otherwise they are rebuilt, since the counts
        // are fixed into the segment options when those are created.
        if (items == m_items)
            return;
        m_items = items;
        buildControls();
    });
}

// Replaces the whole content of the slot. The chosen stage survives because it lives in m_filter
// and is handed to the new segments.
void ContentListScreen::buildControls()
{
    QList<ui::SegmentOption<Filter>> options{
        {Filter::review, Text::tr(QStringLiteral("content.filter.review")), countOf(m_items, Filter::review)},
        {Filter::scheduled, Text::tr(QStringLiteral("content.filter.scheduled")), countOf(m_items, Filter::scheduled)},
        {Filter::published, Text::tr(QStringLiteral("content.filter.published")), countOf(m_items, Filter::published)},
        {Filter::all, Text::tr(QStringLiteral("common.all")), std::nullopt},
    };
    QList<QWidget *> parts{new ui::Segmented<Filter>(
        options, m_filter, [this](Filter f) { setFilter(f); }, true)};
    // Without write rights the button is left out rather than disabled.
    if (m_canWrite) {
        auto *request = new ui::AppButton(Text::tr(QStringLiteral("content.request")), ui::ButtonVariant::secondary, ui::ButtonSize::md,
                                          [this] { openRequest(); });
        request->setIcon(ui::Icon("auto_awesome"));
        parts << new ui::HRow({request}, 0);
    }
    m_controls->set(new ui::VCol(parts, 16));
}

void ContentListScreen::setFilter(Filter filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    // buildList reads m_filter only while it runs, so the body must be rebuilt for the new stage
    // to show.
    m_body->rebuild();
}

void ContentListScreen::openRequest() { async::detach(openSheet(this, m_id), QStringLiteral("content")); }

QWidget *ContentListScreen::buildList(const providers::Maps &items)
{
    providers::Maps shown;
    for (const QJsonObject &item : items)
        if (content::matches(m_filter, ContentItem(item).status()))
            shown << item;
    // Covers a site without any content as well as a stage that nothing matches; both get the same
    // message.
    if (shown.isEmpty()) {
        ui::EmptyState::Options o{.icon = ui::Icon("description"),
                                  .title = Text::tr(QStringLiteral("content.empty")),
                                  .text = Text::tr(QStringLiteral("content.emptyText"))};
        return new ui::EmptyState(o);
    }
    ui::LazyList::Rows rows;
    rows.count = int(shown.size());
    // The index refers to the filtered copy held by the closure, so rows.count and shown must come
    // from the same list. Cards are made on demand from that copy.
    rows.build = [id = m_id, shown](int i) { return content::card(id, shown[i]); };
    return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 120}, std::move(rows))}, 0);
}

} // namespace qm
