#include "features/sites/keywords_screen.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/shared/slot.h"
#include "features/shared/tappable.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/tile_row.h"
#include "ui/charts/stat_tile.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_divider.h"
#include "ui/layout/app_input.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/icon_button.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"
#include "core/api/path_segment.h"

namespace qm {

namespace {

using keyword_rows::plainNumber;
using ui::AppText;
using ui::Text;
using ui::TextVariant;

QString keywordsPath(const QString &id) { return QStringLiteral("sites/") + api::pathSegment(id) + QStringLiteral("/keywords"); }

QCoro::Task<QJsonValue> postKeywords(QString id, QStringList keywords)
{
    const QJsonObject body{{QStringLiteral("keywords"), QJsonArray::fromStringList(keywords)}};
    return Api::post(keywordsPath(id), body);
}

QCoro::Task<QJsonValue> deleteKeyword(QString id, QString keywordId)
{
    return Api::del(keywordsPath(id) + QLatin1Char('/') + api::pathSegment(keywordId));
}

// The sheet's value is not used.
QCoro::Task<> openSheet(QWidget *context, QString title, std::function<QWidget *(ui::AppSheet &)> body)
{
    co_await feedback::showAppSheet(context, std::move(title), std::move(body));
}

qint64 bucket(const models::Counts &buckets, const char *name, const char *fallback)
{
    const QString a = QString::fromLatin1(name);
    const QString b = QString::fromLatin1(fallback);
    return buckets.contains(a) ? buckets.value(a) : buckets.value(b);
}

QWidget *tiles(const KeywordsResult &result)
{
    const models::Counts buckets = result.buckets();
    ui::StatTile::Options avg;
    avg.label = Text::tr(QStringLiteral("keywords.avgPosition"));
    avg.value = format::fmtNumber(result.avgPosition(), 1);
    ui::StatTile::Options top3;
    top3.label = Text::tr(QStringLiteral("keywords.top3"));
    top3.value = QString::number(bucket(buckets, "top3", "1-3"));
    top3.tone = Tone::success;
    ui::StatTile::Options top10;
    top10.label = Text::tr(QStringLiteral("keywords.top10"));
    top10.value = QString::number(bucket(buckets, "top10", "4-10"));
    top10.tone = Tone::brand;
    return new sites::TileRow({new ui::StatTile(avg), new ui::StatTile(top3), new ui::StatTile(top10)});
}

// Under the position: the last move, else the best position, else nothing.
QWidget *changeCaption(const KeywordRow &row)
{
    const double change = row.change().value_or(0);
    auto *caption = new AppText(QString(), TextVariant::caption);
    if (change > 0) {
        caption->setText(QStringLiteral("▲ ") + plainNumber(change))->setColor(&AppTheme::success);
    } else if (change < 0) {
        caption->setText(QStringLiteral("▼ ") + plainNumber(-change))->setColor(&AppTheme::danger);
    } else if (const auto best = row.best(); best && *best != 0) {
        caption->setText(Text::tr(QStringLiteral("keywords.best"), {{QStringLiteral("n"), plainNumber(best)}}))->setMuted();
    }
    return caption->setAlign(Qt::AlignRight);
}

QWidget *keywordRow(const QString &siteId, const KeywordRow &row, bool first, bool canWrite, std::function<void()> onDelete)
{
    const QString id = models::js(row.json(), QStringLiteral("id"));
    auto *label = (new AppText(row.keyword(), TextVariant::label))->setMaxLines(1);
    // The label lives inside the tappable, so it can stand for the page it opens from.
    auto *keyword = new screens::Tappable(label, row.keyword(), [label, path = Routes::keyword(siteId, id)] {
        screens::open(label, path);
    });
    keyword->setCursor(Qt::PointingHandCursor);

    QList<QWidget *> meta;
    if (const auto volume = row.volume())
        meta << (new AppText(Text::of([volume] {
                     return i18n::tr(QStringLiteral("keywords.volume")) + QLatin1Char(' ') + format::fmtNumber(volume, 0);
                 }),
                             TextVariant::caption))
                    ->setMuted();
    if (const auto kd = row.kd())
        meta << (new AppText(QStringLiteral("KD ") + plainNumber(kd), TextVariant::caption))->setMuted();
    if (row.aiOverview())
        meta << (row.aiCited() ? new ui::AppBadge(Text::tr(QStringLiteral("keywords.aiCited")), Tone::success)
                               : new ui::AppBadge(Text::tr(QStringLiteral("keywords.aiOverview")), Tone::info));
    QList<QWidget *> left{new ui::HRow({keyword}, 0)};
    if (!meta.isEmpty())
        left << new ui::HRow(meta, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *texts = new ui::VCol(left, 2);

    auto *position = (new AppText(plainNumber(row.position()), TextVariant::title))->setAlign(Qt::AlignRight);
    auto *figures = new ui::VCol({position, changeCaption(row)}, 0, ui::CrossAxis::end);
    figures->setMinimumWidth(56);

    QList<QWidget *> parts{texts, figures};
    if (canWrite)
        parts << new ui::IconButton(ui::Icon("delete_outline"), 18, &AppTheme::textMuted, Text::tr(QStringLiteral("common.delete")),
                                    std::move(onDelete));
    auto *line = new ui::HRow(parts, 10, ui::CrossAxis::center);
    line->setFill(texts);
    line->setContentsMargins(16, 12, 12, 12);
    if (first)
        return line;
    return new ui::VCol({new ui::AppDivider(0), line}, 0);
}

} // namespace

KeywordsScreen::KeywordsScreen(QString id, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("keywords.title")),
                     .onRefresh = [id] { screens::startRefresh(providers::keywordsProvider(id)); }},
                    {}, parent),
      m_id(std::move(id))
{
    m_search = new ui::TextController(QString(), this);
    m_addText = new ui::TextController(QString(), this);
    m_canWrite = providers::appContainer->read(store::canWriteProvider).valueOr(false);
    m_body = new screens::CellBody<providers::Map>(
        providers::keywordsProvider(m_id), [this](const providers::Map &result) { return buildBody(result); },
        [] { return new ui::SkeletonList(6, 64); });
    addChild(m_body);

    // Typing filters the rows only; the field itself stays, with its focus.
    connect(m_search, &ui::TextController::textChanged, this, [this] {
        if (m_rows)
            m_rows->set(buildRows());
    });
    connect(m_addText, &ui::TextController::textChanged, this, [this] { syncSheetButton(); });
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::canWriteProvider, [this](const state::AsyncValue<bool> &v) {
        const bool canWrite = v.valueOr(false);
        if (canWrite == m_canWrite)
            return;
        m_canWrite = canWrite;
        delete m_searchRow.data();
        m_body->rebuild();
    });
}

QWidget *KeywordsScreen::buildBody(const providers::Map &result)
{
    m_data = result;
    if (!m_searchRow)
        m_searchRow = buildSearchRow();
    auto *rows = new screens::Slot(buildRows());
    m_rows = rows;
    return new ui::VCol({tiles(KeywordsResult(result)), m_searchRow, rows}, 16);
}

QWidget *KeywordsScreen::buildSearchRow()
{
    ui::AppInput::Options o;
    o.hint = Text::tr(QStringLiteral("common.search"));
    o.icon = ui::Icon("search");
    auto *field = new ui::AppInput(m_search, o);
    auto *row = new ui::HRow({field}, 8, ui::CrossAxis::center);
    row->setFill(field);
    if (m_canWrite) {
        auto *add = new ui::AppButton(Text::tr(QStringLiteral("common.add")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                      [this] { openAdd(); });
        add->setIcon(ui::Icon("add"));
        row->addChild(add);
    }
    return row;
}

QWidget *KeywordsScreen::buildRows()
{
    const QList<KeywordRow> rows = keyword_rows::visibleRows(KeywordsResult(m_data.value_or(providers::Map())).keywords(), m_search->text());
    if (rows.isEmpty()) {
        ui::EmptyState::Options empty;
        empty.icon = ui::Icon("vpn_key");
        empty.title = Text::tr(QStringLiteral("keywords.empty"));
        empty.text = Text::tr(QStringLiteral("keywords.emptyText"));
        if (m_canWrite) {
            empty.actionLabel = Text::tr(QStringLiteral("keywords.add"));
            empty.onAction = [this] { openAdd(); };
        }
        empty.tone = ui::EmptyTone::brand;
        return new ui::EmptyState(empty);
    }
    QList<QWidget *> lines;
    for (const KeywordRow &row : rows) {
        const QString id = models::js(row.json(), QStringLiteral("id"));
        const QString keyword = row.keyword();
        lines << keywordRow(m_id, row, lines.isEmpty(), m_canWrite && !id.isEmpty(),
                            [this, id, keyword] { async::detach(remove(id, keyword), QStringLiteral("sites")); });
    }
    auto *card = new ui::GlassCard(new ui::VCol(lines, 0));
    card->setPadded(false)->setHue(Hue::cyan);
    return card;
}

void KeywordsScreen::openAdd()
{
    const auto body = [this](ui::AppSheet &sheet) -> QWidget * {
        QPointer<ui::AppSheet> open(&sheet);
        auto *text = (new AppText(Text::tr(QStringLiteral("keywords.addText")), TextVariant::body))->setMuted();
        ui::AppInput::Options o;
        o.hint = Text::tr(QStringLiteral("keywords.addHint"));
        o.keyboardType = ui::KeyboardKind::multiline;
        o.minLines = 4;
        o.maxLines = 6;
        auto *field = new ui::AppInput(m_addText, o);
        auto *button = new ui::AppButton(Text::tr(QStringLiteral("common.add")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                         [this, open] { async::detach(add(open), QStringLiteral("sites")); });
        m_sheetButton = button;
        syncSheetButton();
        auto *column = new ui::VCol({text, field, new ui::HRow({button}, 0)}, 12);
        column->setContentsMargins(16, 0, 16, 0);
        return column;
    };
    async::detach(openSheet(this, i18n::tr(QStringLiteral("keywords.add")), body), QStringLiteral("sites"));
}

void KeywordsScreen::syncSheetButton()
{
    if (!m_sheetButton)
        return;
    m_sheetButton->setBusy(m_busy);
    m_sheetButton->setDisabled(m_addText->text().trimmed().isEmpty());
}

QCoro::Task<> KeywordsScreen::add(QPointer<ui::AppSheet> sheet)
{
    QPointer self(this);
    const QStringList pieces = keyword_rows::splitKeywords(m_addText->text());
    if (pieces.isEmpty())
        co_return;
    const QString id = m_id;
    m_busy = true;
    syncSheetButton();
    std::exception_ptr failure;
    QJsonValue reply;
    try {
        reply = co_await postKeywords(id, pieces);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        Toast::success(i18n::tr(QStringLiteral("keywords.added"),
                                {{QStringLiteral("count"), models::ji(models::asJson(reply), QStringLiteral("added"))}}));
        if (self) {
            self->m_busy = false;
            self->m_addText->clear();
        }
        if (sheet)
            sheet->close(QVariant());
        providers::appContainer->invalidate(providers::keywordsProvider(id));
        co_return;
    }
    Toast::error(client::errorMessage(failure));
    if (self) {
        self->m_busy = false;
        self->syncSheetButton();
    }
}

QCoro::Task<> KeywordsScreen::remove(QString keywordId, QString keyword)
{
    QPointer self(this);
    const QString id = m_id;
    // Built outside the co_awaits: g++ 12 destroys such temporaries twice.
    const QString title = i18n::tr(QStringLiteral("keywords.remove"));
    const QString confirm = i18n::tr(QStringLiteral("common.delete"));
    const bool confirmed = co_await feedback::confirmDialog(this, title, keyword, confirm, true);
    if (!confirmed)
        co_return;
    const auto action = [id, keywordId] { return deleteKeyword(id, keywordId); };
    const std::optional<QString> noToast;
    const bool ok = co_await feedback::runAction(action, noToast);
    if (ok)
        providers::appContainer->invalidate(providers::keywordsProvider(id));
}

} // namespace qm
