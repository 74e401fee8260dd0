#include "features/fix/diff_card.h"
#include "features/fix/diff_glyphs.h"
#include "features/shared/local_folder.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/kit_widget.h"
#include "ui/layout/slot.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

namespace qm::fix {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

constexpr qreal kMonoSize = 12;
constexpr int kTextMargin = 4;

// The text of the diff lines, painted here rather than by QPlainTextEdit, which lays out
// every line of its viewport on each paint: this one is as tall as all its lines and the
// page scrolls it, so only the lines in the part being painted are laid out and drawn.
// Every line is one row (no wrapping) of one font, so the first of them is found by its
// number. Added and removed lines are tinted, and hunk lines coloured, as they are painted.
//
// The document first holds as many lines as a screen can show; the rest go in once the
// lines have been painted, or at once when a paint reaches them or the user acts on the
// text (a press, a key, the focus), so a selection or a copy always has every line.
class DiffEdit : public QPlainTextEdit {
public:
    QColor addedTint, removedTint, hunkColour;

    void setLines(const QStringList &lines, int first)
    {
        m_rest = lines.mid(first);
        setPlainText(lines.mid(0, first).join(QLatin1Char('\n')));
    }

    void fillRest()
    {
        if (m_rest.isEmpty())
            return;
        // The lines go in below the ones painted, which stay as they are: the layout's call
        // to paint the whole view again would redraw them for nothing. Nothing is laid out
        // here, so the width the edit scrolls by stays; its height is the page's to scroll.
        const QSignalBlocker quiet(document()->documentLayout());
        // Placed inside the edit block: a cursor placed outside one lays its line out to find
        // its x.
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        cursor.setPosition(document()->characterCount() - 1);
        cursor.insertText(QLatin1Char('\n') + m_rest.join(QLatin1Char('\n')));
        cursor.endEditBlock();
        m_rest.clear();
    }

protected:
    void focusInEvent(QFocusEvent *e) override
    {
        fillRest();
        QPlainTextEdit::focusInEvent(e);
    }
    void mousePressEvent(QMouseEvent *e) override
    {
        fillRest();
        QPlainTextEdit::mousePressEvent(e);
    }
    void keyPressEvent(QKeyEvent *e) override
    {
        fillRest();
        QPlainTextEdit::keyPressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent *e) override
    {
        fillRest();
        QPlainTextEdit::contextMenuEvent(e);
    }

    void paintEvent(QPaintEvent *e) override
    {
        QTextDocument *doc = document();
        if (doc->isEmpty())
            return;
        const QRect exposed = e->rect();
        const QPointF origin = contentOffset();
        // The first line's row holds the top margin; the rows after it are alike.
        const qreal margin = doc->documentMargin();
        const QTextBlock second = doc->findBlockByNumber(std::min(1, doc->blockCount() - 1));
        const qreal row = blockBoundingRect(second).height();
        if (!m_rest.isEmpty()) {
            if (row > 0 && exposed.bottom() - origin.y() - margin >= doc->blockCount() * row)
                fillRest();
            else if (!m_restQueued) {
                m_restQueued = true;
                QTimer::singleShot(0, this, [this] { fillRest(); });
            }
        }
        // Where a row's pen starts, from a row the layout placed: rows of plain characters
        // are drawn as glyph runs there without being laid out.
        std::optional<QPointF> pen;
        if (second.blockNumber() == 1 && second.layout()->lineCount() == 1) {
            const QTextLine line = second.layout()->lineAt(0);
            pen = second.layout()->position() + QPointF(line.x(), line.y() + line.ascent());
        }
        if (!m_glyphs || m_glyphs->font() != font())
            m_glyphs.emplace(font());
        QPainter p(viewport());
        const QPen textPen = p.pen();
        const int first = row > 0 ? std::clamp(int((exposed.top() - origin.y() - margin) / row), 0, doc->blockCount() - 1) : 0;
        qreal top = origin.y() + (first == 0 ? 0 : margin + first * row);
        const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
        const bool showCursor = textInteractionFlags() & Qt::TextSelectableByKeyboard;
        // Past the widest row laid out a row is laid out too, so the sideways scroll reaches it.
        const qreal laidWidth = document()->documentLayout()->documentSize().width();
        for (QTextBlock block = doc->findBlockByNumber(first); block.isValid(); block = block.next()) {
            if (top > exposed.bottom())
                break;
            const int at = block.position();
            // The selection's part in this line.
            QList<QTextLayout::FormatRange> marks;
            for (const auto &selection : context.selections) {
                const int from = std::max(selection.cursor.selectionStart() - at, 0);
                const int to = std::min(selection.cursor.selectionEnd() - at, block.length());
                if (to > from)
                    marks.append(QTextLayout::FormatRange{from, to - from, selection.format});
            }
            const bool cursorHere = showCursor && context.cursorPosition >= at && context.cursorPosition < at + block.length();
            const QString line = block.text();
            std::optional<DiffGlyphs::Row> glyphs;
            if (pen && block.blockNumber() > 0 && marks.isEmpty() && !cursorHere && block.layout()->lineCount() == 0)
                glyphs = m_glyphs->row(line);
            if (glyphs && glyphs->width + 2 * margin > laidWidth)
                glyphs.reset();
            const QRectF r =
                glyphs ? QRectF(origin.x(), top, viewport()->width(), row) : blockBoundingRect(block).translated(origin.x(), top);
            top += r.height();
            if (r.bottom() < exposed.top())
                continue;
            if (line.startsWith(QLatin1Char('+')))
                p.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), addedTint);
            else if (line.startsWith(QLatin1Char('-')))
                p.fillRect(QRectF(0, r.top(), viewport()->width(), r.height()), removedTint);
            // The colour goes by the pen, not the text's format: a format of its own would
            // give the line a font of its own to look up when it is laid out.
            const bool hunk = line.startsWith(QLatin1String("@@"));
            if (hunk)
                p.setPen(hunkColour);
            if (glyphs)
                p.drawGlyphRun(r.topLeft() + *pen, glyphs->run);
            else
                block.layout()->draw(&p, r.topLeft(), marks, exposed);
            if (hunk)
                p.setPen(textPen);
            if (cursorHere)
                block.layout()->drawCursor(&p, r.topLeft(), context.cursorPosition - at, cursorWidth());
        }
    }

private:
    QStringList m_rest;
    bool m_restQueued = false;
    std::optional<DiffGlyphs> m_glyphs;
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
        // Code shows character by character: the mono face has no ligatures or kerning to
        // shape, and a row's glyphs come straight from its character map (scripts that need
        // shaping are still shaped).
        QFont mono = ui::fonts::font(ui::fonts::monoFamily(), kMonoSize, 400);
        mono.setStyleStrategy(QFont::PreferNoShaping);
        mono.setKerning(false);
        m_edit->setFont(mono);
        // Scrolled by the page, never by itself: an edit of the lines' full height would
        // otherwise lay every line out to fit its last ones in view whenever it is shown
        // or resized. Its own vertical range stays empty, so a wheel or a key moves the page.
        m_edit->setCenterOnScroll(true);
        connect(m_edit->verticalScrollBar(), &QScrollBar::rangeChanged, m_edit, [bar = m_edit->verticalScrollBar()](int, int max) {
            if (max > 0)
                bar->setRange(0, 0);
        });
        m_edit->document()->setUndoRedoEnabled(false);
        m_rows = int(lines.size());
        m_edit->setLines(lines, std::min(m_rows, screenRows()));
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
    // The rows a screen can show at most: the document starts with those.
    int screenRows() const
    {
        const QScreen *s = screen();
        const int height = s ? s->availableGeometry().height() : 1080;
        return height / QFontMetrics(m_edit->font()).lineSpacing() + 2;
    }

    // As tall as its rows, plus the sideways scroll bar when one shows.
    void fitHeight()
    {
        const int rows = std::max(1, m_rows);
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
        m_edit->hunkColour = t.cyan;
        m_edit->viewport()->update();
    }

    DiffEdit *m_edit;
    int m_rows = 0;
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
    const qsizetype hidden = m_file.lineCount() - kMaxLines;
    return hidden > 0 ? QStringLiteral("… ") + QString::number(hidden) : QString();
}

void DiffCard::render()
{
    auto *chevron = new ui::IconView(ui::Icon(m_expanded ? "expand_more" : "chevron_right"), 18, &AppTheme::textMuted);
    auto *path = new screens::MonoLine(m_file.path, {.weight = 600});
    auto *added = (new AppText(QStringLiteral("+") + QString::number(m_file.added()), TextVariant::label))->setColor(&AppTheme::success);
    auto *removed = (new AppText(QStringLiteral("-") + QString::number(m_file.removed()), TextVariant::label))->setColor(&AppTheme::danger);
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
