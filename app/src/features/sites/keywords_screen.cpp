/*
 * Lists a site's keywords with search, adding and deleting. Each reply goes through buildBody(),
 * which takes an index for it and lays out the tiles, the search row and a slot for the list;
 * typing afterwards goes only through filterRows(), which asks that index for matching places and
 * refills the list. Adding and deleting don't edit the list themselves: they call the server and
 * then invalidate the provider. Both text controllers belong to the screen, so typed text outlives
 * the fields that show it.
 */
#include "features/sites/keywords_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "features/shared/can_write.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "features/sites/keyword_row_view.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/tile_row.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The sheet's value is not used.
QCoro::Task<> openSheet(QWidget *context, QString title, std::function<QWidget *(ui::AppSheet &)> body)
{
    // Title and body are taken by value, so they live in the coroutine's frame while the sheet is
    // open and the caller has long returned.
    co_await feedback::showAppSheet(context, std::move(title), std::move(body));
}

// The two names are alternative keys for a count. With "top3" present its count is used, even if
// it is 0; only when the key is absent is "1-3" read.
qint64 bucket(const models::Counts &buckets, const char *name, const char *fallback)
{
    const QString a = QString::fromLatin1(name);
    const QString b = QString::fromLatin1(fallback);
    return buckets.contains(a) ? buckets.value(a) : buckets.value(b);
}

// These figures come with the reply and cover the whole site, so searching does not change them.
QWidget *tiles(const KeywordsResult &result)
{
    const models::Counts buckets = result.buckets();
    ui::StatTile::Options avg{.label = Text::tr(QStringLiteral("keywords.avgPosition")),
                              .value = format::fmtNumber(result.avgPosition(), 1)};
    ui::StatTile::Options top3{.label = Text::tr(QStringLiteral("keywords.top3")),
                               .value = QString::number(bucket(buckets, "top3", "1-3")),
                               .tone = Tone::success};
    ui::StatTile::Options top10{.label = Text::tr(QStringLiteral("keywords.top10")),
                                .value = QString::number(bucket(buckets, "top10", "4-10")),
                                .tone = Tone::brand};
    return new sites::TileRow({new ui::StatTile(avg), new ui::StatTile(top3), new ui::StatTile(top10)});
}

} // namespace

// The refresh closure copies the id while the base is initialised, before the move into m_id
// empties it.
KeywordsScreen::KeywordsScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("keywords.title")),
                     .onRefresh = [id] { screens::startRefresh(providers::keywordsProvider(id)); }},
                    {}, parent),
      m_id(std::move(id))
{
    m_search = new ui::TextController(QString(), this);
    m_addText = new ui::TextController(QString(), this);
    // The callback runs on submit changes, so the sheet's button can follow the busy state.
    m_submit = new screens::FormSubmit(this, [this] { syncSheetButton(); });
    auto *watcher = new state::Watcher(this);
    // Whether the row has an add button is settled when it is built, so a change of rights deletes
    // it, and the rebuild makes a new one. The search text survives in m_search.
    screens::followCanWrite(*watcher, m_canWrite, [this] {
        delete m_searchRow.data();
        m_body->rebuild();
    });
    m_body = new screens::CellBody<providers::KeywordList>(
        providers::keywordsProvider(m_id), [this](const providers::KeywordList &result) { return buildBody(result); },
        [] { return new ui::SkeletonList(6, 64); });
    addChild(m_body);

    // Typing filters the rows only; the field itself stays, with its focus.
    connect(m_search, &ui::TextController::textChanged, this, [this] { filterRows(); });
    connect(m_addText, &ui::TextController::textChanged, this, [this] { syncSheetButton(); });
}

QWidget *KeywordsScreen::buildBody(const providers::KeywordList &result)
{
    // Must come before visibleRows(), which returns places in this index; the old index's places
    // would point at other rows.
    m_index = keyword_rows::KeywordIndex::of(result.keywords);
    // Kept across reloads and only moved into the new column, so that a reply arriving while the
    // user types does not replace the field.
    if (!m_searchRow)
        m_searchRow = buildSearchRow();
    // The slot is what lets filterRows() swap the card for the empty state, and back, without
    // touching the tiles or the search row.
    auto *rows = new ui::Slot(buildRows(visibleRows()));
    m_rows = rows;
    return new ui::VCol({tiles(KeywordsResult(result.others)), m_searchRow, rows}, 16);
}

QWidget *KeywordsScreen::buildSearchRow()
{
    ui::AppInput::Options o{.hint = Text::tr(QStringLiteral("common.search")), .icon = ui::Icon("search")};
    auto *field = new ui::AppInput(m_search, o);
    auto *row = new ui::HRow({field}, 8, ui::CrossAxis::center);
    row->setFill(field);
    if (m_canWrite) {
        auto *add =
            new ui::AppButton(Text::tr(QStringLiteral("common.add")), ui::ButtonVariant::accent, ui::ButtonSize::md, [this] { openAdd(); });
        add->setIcon(ui::Icon("add"));
        row->addChild(add);
    }
    return row;
}

QList<int> KeywordsScreen::visibleRows() const { return m_index ? m_index->visible(m_search->text()) : QList<int>(); }

void KeywordsScreen::filterRows()
{
    // The search text can change before the first reply has built a body; there is nothing to
    // filter then.
    if (!m_rows)
        return;
    const QList<int> rows = visibleRows();
    // While rows are shown the card and its list stay: the rows in view are refilled.
    if (!rows.isEmpty() && m_card && m_list && m_rows->view() == m_card) {
        // The new rows bring closures that hold the new places, so nothing in the old ones has to
        // be updated.
        m_list->setRows(listRows(rows));
        return;
    }
    // Reached when nothing matches, or when rows return after the empty state; the slot then gets
    // a new view.
    m_rows->set(buildRows(rows));
}

// Gives either the empty state or the card with the list, for a first build and for a filter that
// crosses between the two.
QWidget *KeywordsScreen::buildRows(const QList<int> &rows)
{
    if (rows.isEmpty()) {
        // Without a label there is no action.
        ui::EmptyState::Options empty{.icon = ui::Icon("vpn_key"),
                                      .title = Text::tr(QStringLiteral("keywords.empty")),
                                      .text = Text::tr(QStringLiteral("keywords.emptyText")),
                                      .actionLabel = m_canWrite ? std::optional(Text::tr(QStringLiteral("keywords.add"))) : std::nullopt,
                                      .onAction = [this] { openAdd(); },
                                      .tone = ui::EmptyTone::brand};
        return new ui::EmptyState(empty);
    }
    // One list for the screen's life: each keystroke gives it new rows, and a reload keeps
    // its measured rows and the page's scroll position.
    auto *card = new ui::GlassCard(ui::LazyList::keep(m_list, {.dividerIndent = 0, .estimatedRowHeight = 64}, listRows(rows)));
    card->setPadded(false)->setHue(Hue::cyan);
    // Remembered so that filterRows() can tell whether the slot still shows this card.
    m_card = card;
    return card;
}

// `shown`: places in the index's rows, in the order shown.
ui::LazyList::Rows KeywordsScreen::listRows(const QList<int> &shown)
{
    ui::LazyList::Rows list;
    list.count = int(shown.size());
    // Capturing the index by shared pointer keeps `shown` valid: if a reload replaces m_index,
    // this list still reads the rows its places were made for. With shown = {4, 0}, row 0 of the
    // list is row 4 of the reply.
    const auto input = [this, index = m_index, shown](int i) {
        const KeywordRow row = index->row(shown[i]);
        const QString id = models::js(row.json(), QStringLiteral("id"));
        const QString keyword = row.keyword();
        // A row without an id gets no delete button even for a writer, since the delete call needs
        // that id.
        return sites::KeywordRowView::Input{m_id, row, m_canWrite && !id.isEmpty(),
                                            [this, id, keyword] { async::detach(remove(id, keyword), QStringLiteral("sites")); }};
    };
    list.build = [input](int i) { return new sites::KeywordRowView(input(i)); };
    // The cast relies on every row widget coming from the build closure above. A false result from
    // refill() means the row must be built anew.
    list.rebind = [input](QWidget *row, int i) { return static_cast<sites::KeywordRowView *>(row)->refill(input(i)); };
    // The kind includes the delete bit, so rows of one kind agree on the button that refill()
    // insists on.
    list.kind = [input](int i) { return sites::KeywordRowView::partsOf(input(i)); };
    return list;
}

void KeywordsScreen::openAdd()
{
    const auto body = [this](ui::AppSheet &sheet) -> QWidget * {
        // Guarded, because the button's handler and the later reply may run when the sheet is
        // already closed.
        QPointer<ui::AppSheet> open(&sheet);
        auto *text = (new AppText(Text::tr(QStringLiteral("keywords.addText")), TextVariant::body))->setMuted();
        ui::AppInput::Options o{.hint = Text::tr(QStringLiteral("keywords.addHint")),
                                .keyboardType = ui::KeyboardKind::multiline,
                                .maxLines = 6,
                                .minLines = 4};
        // Shows the screen's own controller, so text left by a closed sheet is there again when it
        // is next opened.
        auto *field = new ui::AppInput(m_addText, o);
        auto *button = new ui::AppButton(Text::tr(QStringLiteral("common.add")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                         [this, open] { add(open); });
        m_sheetButton = button;
        // The text signal fires only on a change, so a new button needs its state set once by
        // hand: busy if a submit is still running, disabled if the text is blank.
        syncSheetButton();
        auto *column = new ui::VCol({text, field, new ui::HRow({button}, 0)}, 12);
        column->setContentsMargins(16, 0, 16, 0);
        return column;
    };
    async::detach(openSheet(this, i18n::tr(QStringLiteral("keywords.add")), body), QStringLiteral("sites"));
}

bool KeywordsScreen::isBusy() const { return m_submit->isBusy(); }

// Called for text changes and submit changes alike, with or without an open sheet; without a
// button it does nothing.
void KeywordsScreen::syncSheetButton()
{
    if (!m_sheetButton)
        return;
    m_sheetButton->setBusy(isBusy());
    m_sheetButton->setDisabled(m_addText->text().trimmed().isEmpty());
}

// Sends the split keywords in one request. The text is cleared only through the success callback,
// so a failed attempt leaves it for another try.
void KeywordsScreen::add(QPointer<ui::AppSheet> sheet)
{
    const QStringList pieces = keyword_rows::splitKeywords(m_addText->text());
    // The button only checks for blank text, so ", ," gets this far; it splits into no pieces and
    // nothing is sent.
    if (pieces.isEmpty())
        return;
    // `keep` captures the id and the guarded sheet but not the screen, so it does not need the
    // screen to exist; whatever touches the screen belongs in `then`.
    m_submit->run([id = m_id, pieces] { return api::addKeywords(id, pieces); },
                  {.keep =
                       [id = m_id, sheet](const QJsonValue &reply) {
                           Toast::success(
                               i18n::tr(QStringLiteral("keywords.added"),
                                        {{QStringLiteral("count"), models::ji(models::asJson(reply), QStringLiteral("added"))}}));
                           // The user may have closed the sheet before the reply came.
                           if (sheet)
                               sheet->close(QVariant());
                           // The new keywords reach the list through a fresh reply, which also
                           // brings new tile figures.
                           providers::appContainer->invalidate(providers::keywordsProvider(id));
                       },
                   .then = [this](const QJsonValue &) { m_addText->clear(); }});
}

// Asks first, then deletes. The parameters are taken by value because they must last across the
// suspensions, after the row that started this may have been refilled.
QCoro::Task<> KeywordsScreen::remove(QString keywordId, QString keyword)
{
    QPointer self(this);
    // Copied before the first suspension, so that nothing after it reads a member of a screen that
    // may be gone.
    const QString id = m_id;
    // Built outside the co_awaits: g++ 12 destroys such temporaries twice.
    const QString title = i18n::tr(QStringLiteral("keywords.remove"));
    const QString confirm = i18n::tr(QStringLiteral("common.delete"));
    const bool confirmed = co_await feedback::confirmDialog(this, title, keyword, confirm, true);
    if (!confirmed)
        co_return;
    const std::function action = [id, keywordId] { return api::removeKeyword(id, keywordId); };
    // An empty optional asks for no success message; the row leaving the list is the sign that it
    // worked.
    const std::optional<QString> noToast;
    const bool ok = co_await feedback::runAction(action, noToast);
    // After a failure the list is left alone, as the keyword is still there.
    if (ok)
        providers::appContainer->invalidate(providers::keywordsProvider(id));
}

} // namespace qm
