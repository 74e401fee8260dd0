#include "features/fix/diff_card.h"
#include "features/shared/local_folder.h"
#include "ui/layout/slot.h"
#include "ui/layout/tappable.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace qm::fix {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

constexpr qreal kMonoSize = 12;
constexpr int kTextMargin = 4;

// The text of the diff lines. Added and removed lines are tinted as they are painted, only
// those in the part being painted: a mark per line would lay every line out up front.
class DiffEdit : public QPlainTextEdit {
public:
    QColor addedTint, removedTint;

protected:
    void paintEvent(QPaintEvent *e) override
    {
        {
            QPainter p(viewport());
            const QRect exposed = e->rect();
            const QPointF offset = contentOffset();
            for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
                const QRectF r = blockBoundingGeometry(block).translated(offset);
                if (r.top() > exposed.bottom())
                    break;
                if (r.bottom() < exposed.top())
                    continue;
                const QString line = block.text();
                if (line.startsWith(QLatin1Char('+')))
                    p.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), addedTint);
                else if (line.startsWith(QLatin1Char('-')))
                    p.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), removedTint);
            }
        }
        QPlainTextEdit::paintEvent(e);
    }
};

// The diff lines: plain text that is selected, not edited, each line on one row however
// long, so the block scrolls sideways and the page (not the block) scrolls down.
class DiffLines : public ui::KitWidget {
public:
    explicit DiffLines(const QStringList &lines)
    {
        m_edit = new DiffEdit;
        m_edit->setReadOnly(true);
        m_edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_edit->setFrameShape(QFrame::NoFrame);
        m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        m_edit->document()->setDocumentMargin(kTextMargin);
        m_edit->setFont(ui::fonts::font(ui::fonts::monoFamily(), kMonoSize, 400));
        m_edit->setPlainText(lines.join(QLatin1Char('\n')));
        m_edit->setAccessibleName(QStringLiteral("diff"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_edit);
        connect(m_edit->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { fitHeight(); });
        paintLines();
        fitHeight();
    }

    QPlainTextEdit *edit() const { return m_edit; }

protected:
    void themeChanged() override { paintLines(); }
    void showEvent(QShowEvent *e) override
    {
        paintLines();
        ui::KitWidget::showEvent(e);
    }

private:
    // As tall as its rows, plus the sideways scroll bar when one shows.
    void fitHeight()
    {
        const int rows = std::max(1, m_edit->document()->blockCount());
        const int lineHeight = QFontMetrics(m_edit->font()).lineSpacing();
        QScrollBar *bar = m_edit->horizontalScrollBar();
        const int barHeight = bar->maximum() > 0 ? bar->sizeHint().height() : 0;
        setFixedHeight(rows * lineHeight + 2 * kTextMargin + 2 + barHeight);
    }

    // The tints and the hunk colour follow the theme, so they are set again on a switch.
    void paintLines()
    {
        const AppTheme &t = th();
        QPalette palette = m_edit->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, t.text);
        m_edit->setPalette(palette);
        m_edit->viewport()->setAutoFillBackground(false);

        m_edit->addedTint = ColorAlpha::op(t.success, 0.10);
        m_edit->removedTint = ColorAlpha::op(t.danger, 0.10);
        // The hunk lines, one in many, take the hunk colour as a mark of their own.
        QList<QTextEdit::ExtraSelection> marks;
        for (QTextBlock block = m_edit->document()->begin(); block.isValid(); block = block.next()) {
            if (!block.text().startsWith(QLatin1String("@@")))
                continue;
            QTextEdit::ExtraSelection mark;
            mark.cursor = QTextCursor(block);
            mark.cursor.select(QTextCursor::LineUnderCursor);
            mark.format.setForeground(t.cyan);
            marks << mark;
        }
        m_edit->setExtraSelections(marks);
        m_edit->viewport()->update();
    }

    DiffEdit *m_edit;
};

} // namespace

DiffCard::DiffCard(FileDiff file, QWidget *parent) : ui::GlassCard(nullptr, parent), m_file(std::move(file))
{
    setVariant(ui::CardVariant::glass);
    setHue(Hue::cyan);
    m_content = new ui::Slot;
    setChild(m_content);
    render();
}

void DiffCard::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    render();
}

QString DiffCard::moreText() const
{
    const qsizetype hidden = m_file.lines.size() - kMaxLines;
    return hidden > 0 ? QStringLiteral("… ") + QString::number(hidden) : QString();
}

void DiffCard::render()
{
    auto *chevron = new ui::IconView(ui::Icon(m_expanded ? "expand_more" : "chevron_right"), 18, &AppTheme::textMuted);
    auto *path = new screens::MonoLine(m_file.path, {.weight = 600});
    auto *added = (new AppText(QStringLiteral("+") + QString::number(m_file.added()), TextVariant::label))
                      ->setColor(&AppTheme::success);
    auto *removed = (new AppText(QStringLiteral("-") + QString::number(m_file.removed()), TextVariant::label))
                        ->setColor(&AppTheme::danger);
    auto *row = new ui::HRow({chevron, path, added, removed}, 8, ui::CrossAxis::center);
    row->setFill(path);
    auto *header = new ui::Tappable(row, Text(m_file.path), [this] { toggle(); });
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QList<QWidget *> parts{header};
    m_lines = nullptr;
    if (m_expanded) {
        auto *lines = new DiffLines(m_file.lines.mid(0, kMaxLines));
        m_lines = lines->edit();
        parts << lines;
        if (const QString more = moreText(); !more.isEmpty())
            parts << (new AppText(more, TextVariant::caption))->setMuted();
    }
    m_content->set(new ui::VCol(parts, 8));
}

} // namespace qm::fix
