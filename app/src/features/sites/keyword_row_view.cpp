/*
 * Draws one keyword's row from widgets built once and then refilled. The constructor lays out the
 * parts and ends with fill(), which writes the texts and shows or hides what the keyword has;
 * refill() runs the same fill() for another keyword. Clicks read m_path and m_onDelete at the
 * moment they happen, so a refilled row acts for the keyword it shows now. The delete button alone
 * is fixed at construction, so refill() refuses a keyword that needs a different one.
 */
#include "features/sites/keyword_row_view.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/sites/keyword_rows.h"
#include "ui/icon.h"
#include "ui/layout/tappable.h"
#include "ui/layout/virtual_list.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include "ui/primitives/rows.h"
#include <QVBoxLayout>

namespace qm::sites {

namespace {

using keyword_rows::plainNumber;
using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Single bits, so that a set of parts fits one int and two rows can be compared by it.
enum KeywordPart { volumePart = 1, kdPart = 2, aiPart = 4, deletePart = 8 };

} // namespace

// A keyword with a volume and a delete button but no KD or AI answer gives 1 | 8 = 9.
// KeywordsScreen hands this to the lazy list as the row's kind, and fill() tests the same bits.
int KeywordRowView::partsOf(const Input &in)
{
    return (in.row.volume() ? volumePart : 0) | (in.row.kd() ? kdPart : 0) | (in.row.aiOverview() ? aiPart : 0)
        | (in.canWrite ? deletePart : 0);
}

// The figures under the keyword are built for every row and hidden where a keyword lacks
// them (a hidden part takes no room and no gap), so any keyword's row can be refilled.
KeywordRowView::KeywordRowView(const Input &in, QWidget *parent) : QWidget(parent), m_canDelete(in.canWrite)
{
    m_label = (new AppText(QString(), TextVariant::label))->setMaxLines(1);
    // The label lives inside the tappable, so it can stand for the page it opens from.
    m_keyword = new ui::Tappable(m_label, QString(), [this] { screens::open(m_label, m_path); });
    m_keyword->setCursor(Qt::PointingHandCursor);

    // Texts start empty here and in the widgets below; fill() writes them at the end of the
    // constructor.
    m_volume = (new AppText(QString(), TextVariant::caption))->setMuted();
    m_kd = (new AppText(QString(), TextVariant::caption))->setMuted();
    m_ai = new ui::AppBadge(QString(), Tone::info);
    m_meta = new ui::HRow({m_volume, m_kd, m_ai}, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *texts = new ui::VCol({new ui::HRow({m_keyword}, 0), m_meta}, 2);

    m_position = (new AppText(QString(), TextVariant::title))->setAlign(Qt::AlignRight);
    m_change = (new AppText(QString(), TextVariant::caption))->setAlign(Qt::AlignRight);
    auto *figures = new ui::VCol({m_position, m_change}, 0, ui::CrossAxis::end);
    // A minimum width keeps the keyword texts from shifting between rows whose positions are
    // short, such as 3 and 27.
    figures->setMinimumWidth(56);

    QList<QWidget *> parts{texts, figures};
    if (m_canDelete)
        parts << new ui::IconButton(ui::Icon("delete_outline"), 18, &AppTheme::textMuted, Text::tr(QStringLiteral("common.delete")),
                                    [this] {
                                        if (m_onDelete) {
                                            // Refilling assigns m_onDelete, which would destroy
                                            // the closure while it still runs; the copy keeps it
                                            // alive until it returns.
                                            auto fn = m_onDelete; // the action may refill this row
                                            fn();
                                        }
                                    });
    auto *line = new ui::HRow(parts, 10, ui::CrossAxis::center);
    line->setFill(texts);
    line->setContentsMargins(16, 12, 12, 12);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(line);
    // Must come last: fill() writes to every widget made above.
    fill(in);
}

bool KeywordRowView::refill(const Input &in)
{
    // Checked before anything is written, so a refused row still shows its old keyword in full.
    if (in.canWrite != m_canDelete)
        return false;
    fill(in);
    return true;
}

void KeywordRowView::fill(const Input &in)
{
    const KeywordRow &row = in.row;
    // The label's tap handler reads this member when clicked, so it needs no new handler on a
    // refill.
    m_path = Routes::keyword(in.siteId, models::js(row.json(), QStringLiteral("id")));
    m_onDelete = in.onDelete;
    m_label->setText(row.keyword());
    m_keyword->setName(row.keyword());
    // Parts the keyword lacks keep the text of the row's previous keyword, which is why they must
    // be hidden below.
    const int parts = partsOf(in);
    if (parts & volumePart) {
        // The closure holds its own copy of the number, so the text does not depend on `in`
        // outliving this call.
        const auto volume = row.volume();
        m_volume->setText(
            Text::of([volume] { return i18n::tr(QStringLiteral("keywords.volume")) + QLatin1Char(' ') + format::fmtNumber(volume, 0); }));
    }
    if (parts & kdPart)
        m_kd->setText(QStringLiteral("KD ") + plainNumber(row.kd()));
    if (parts & aiPart) {
        m_ai->setText(Text::tr(row.aiCited() ? QStringLiteral("keywords.aiCited") : QStringLiteral("keywords.aiOverview")));
        m_ai->setTone(row.aiCited() ? Tone::success : Tone::info);
    }
    ui::setPartShown(m_volume, parts & volumePart);
    ui::setPartShown(m_kd, parts & kdPart);
    ui::setPartShown(m_ai, parts & aiPart);
    // The whole line goes when none of its three parts is shown; the delete bit is left out
    // because that button sits elsewhere.
    ui::setPartShown(m_meta, parts & (volumePart | kdPart | aiPart));
    m_position->setText(plainNumber(row.position()));

    // Under the position: the last move, else the best position, else nothing.
    const double change = row.change().value_or(0);
    // A refilled row may still carry the green, red or muted look of its last keyword, so both are
    // reset before a case is chosen.
    m_change->setColor({})->setMuted(false);
    // A change of 3 shows "▲ 3" and -2 shows "▼ 2", the sign being carried by the arrow. With 0 or
    // no change, a best position of 4 is shown instead; a best of 0 counts as none.
    if (change > 0) {
        m_change->setText(QStringLiteral("▲ ") + plainNumber(change))->setColor(&AppTheme::success);
    } else if (change < 0) {
        m_change->setText(QStringLiteral("▼ ") + plainNumber(-change))->setColor(&AppTheme::danger);
    } else if (const auto best = row.best(); best && *best != 0) {
        m_change->setText(Text::tr(QStringLiteral("keywords.best"), {{QStringLiteral("n"), plainNumber(best)}}))->setMuted();
    } else {
        m_change->setText(QString());
    }
}

} // namespace qm::sites
