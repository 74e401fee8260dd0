/*
 * Shows parsed markdown as a column of text blocks and lays them out lazily. rebuild() turns the
 * text into blocks; each block's spans, text box and height are made on first need and cached in
 * it. walk() gives every block its place, and measuring, painting and hit testing all go through
 * it, so they agree. Blocks not laid out yet count with an estimated height until a paint, a
 * height request or an idle step measures them. Links are numbered in reading order, and that
 * number serves both keyboard focus and the accessible parts.
 */
#include "ui/markdown/markdown_text.h"
#include "core/async.h"
#include "core/links.h"
#include "ui/fonts.h"
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace qm::ui {

using markdown::BlockKind;
using markdown::SpanKind;

namespace {

// One function shared by all MarkdownText widgets, returned by reference so that setOpener() can
// replace it.
std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> fn = [](const QString &url) {
        async::detach(links::openWeb(url), QStringLiteral("links"));
    };
    return fn;
}

// Sizes for a body text of 14; boxOf() and estimate() scale them. At a body size of 16 a level 2
// heading gets 15.5 * 16 / 14, about 17.7.
qreal headingSize(int level) { return level == 1 ? 17 : level == 2 ? 15.5 : 14.5; }

// walk() and layoutHeight() both add the space after a block: a new block kind needs its case in
// both.
constexpr qreal kParagraphAfter = 6;
constexpr qreal kHeadingBefore = 6;
constexpr qreal kHeadingAfter = 4;
constexpr qreal kRuleHeight = 18;
constexpr qreal kItemIndent = 4;
constexpr qreal kItemAfter = 3;
// About a screen of an answer: laid out whenever the text's height is asked.
constexpr qsizetype kAtOnceChars = 4000;
// One step of laying out the rest while the program is idle.
constexpr qint64 kIdleSliceMs = 4;

} // namespace

MarkdownText::MarkdownText(QString text, qreal size, QWidget *parent) : KitWidget(parent), m_text(std::move(text)), m_size(size)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout does not ask heightForWidth(), and wrapped text would get the
    // height of its size hint.
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // Moves must arrive with no button held, or the cursor would not change over a link.
    setMouseTracking(true);
    rebuild();
    // Comes after rebuild(), as the links are read from the blocks. A text without links takes no
    // focus.
    setFocusPolicy(linkTargets().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

// The order of this list defines the link index that m_focusLink and the accessible parts use.
// Links with an empty text or target are left out.
QList<MarkdownText::Link> MarkdownText::links() const
{
    QList<Link> out;
    for (const Laid &l : m_laid) {
        // Only a block with a link's "](" can hold one: the others are not tokenised for it.
        if (!l.source.contains(QLatin1String("](")))
            continue;
        for (const markdown::Span &s : spansOf(l))
            if (s.kind == SpanKind::link && !s.target.isEmpty() && !s.text.isEmpty())
                out << Link{s.text, s.target};
    }
    return out;
}

int MarkdownText::accessiblePartCount() const { return int(links().size()); }

KitWidget::AccessiblePart MarkdownText::accessiblePart(int index) const
{
    // An index out of range yields an empty link rather than a failed access.
    const Link link = links().value(index);
    return {.role = QAccessible::Link,
            .name = link.text,
            .description = markdown::linkDestination(link.target),
            .focused = hasFocus() && m_focusLink == index};
}

void MarkdownText::pressAccessiblePart(int index)
{
    const QList<Link> all = links();
    if (index >= 0 && index < all.size())
        open(all[index].target);
}

void MarkdownText::setText(QString text)
{
    m_text = std::move(text);
    // The index belongs to the old text's links.
    m_focusLink = -1;
    rebuild();
    setFocusPolicy(linkTargets().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    notifyAccessibleText();
}

void MarkdownText::setOpener(std::function<void(const QString &)> fn) { opener() = std::move(fn); }

void MarkdownText::open(const QString &target)
{
    const QString url = markdown::linkDestination(target);
    // Does nothing for a target with no destination, or when an empty function was set as the
    // opener.
    if (!url.isEmpty() && opener())
        opener()(url);
}

void MarkdownText::themeChanged()
{
    // Only marks the boxes as outdated; the next paint drops them, so several changes before it
    // cost one restyle.
    m_restyle = true;
    update();
}

void MarkdownText::rebuild()
{
    m_laid.clear();
    for (markdown::Source &s : markdown::sources(m_text)) {
        Laid l;
        l.kind = s.kind;
        l.level = s.level;
        l.source = std::move(s.text);
        l.marker = std::move(s.marker);
        if (l.kind == BlockKind::bullet || l.kind == BlockKind::numbered)
            l.markerW = l.kind == BlockKind::numbered ? 22 : 14;
        m_laid.push_back(std::move(l));
    }
    // The end is what a chat shows first; the blocks before it wait for a paint or idle time.
    m_atOnce = m_laid.size();
    qsizetype chars = 0;
    // Counts back from the end until the limit is reached; m_atOnce is then the first block to lay
    // out at once. With three blocks of 3000 characters it stops at index 1 with 6000 counted, and
    // only block 0 waits.
    while (m_atOnce > 0 && chars < kAtOnceChars)
        chars += m_laid[--m_atOnce].source.size();
    // The new blocks have no boxes yet, so there are no old colours to replace.
    m_restyle = false;
    updateGeometry();
    update();
    scheduleIdle();
}

void MarkdownText::restyle()
{
    // Only the colours changed: the heights laid out stay, the painted texts are made again
    // when they are next needed.
    m_restyle = false;
    for (Laid &l : m_laid)
        l.box.reset();
}

// Tokenises the block on first use and keeps the result, through a const reference. The returned
// list lives in the block, so it is valid only until rebuild() clears m_laid.
const QList<markdown::Span> &MarkdownText::spansOf(const Laid &l) const
{
    if (!l.spans)
        l.spans = l.kind == BlockKind::rule ? QList<markdown::Span>() : markdown::inlineSpans(l.source);
    return *l.spans;
}

// Builds the block's text box once, with the theme's colours of that moment; that is why restyle()
// must drop it. The spans hold no colours and stay.
const TextBox &MarkdownText::boxOf(const Laid &l) const
{
    if (l.box)
        return *l.box;
    const AppTheme &t = th();
    const QColor codeBg = kit().track;
    TextStyle style;
    style.size = m_size;
    style.lineHeight = 1.5;
    style.color = t.text;
    int weight = 400;
    if (l.kind == BlockKind::heading) {
        // estimate() computes the same size; the two must change together or the estimates for
        // headings drift.
        style.size = headingSize(l.level) * m_size / 14;
        weight = 700;
    }
    style.font = fonts::font(fonts::sansFamily(), style.size, weight);
    QList<TextSpan> spans;
    for (const markdown::Span &s : spansOf(l)) {
        TextSpan ts;
        ts.text = s.text;
        ts.font = style.font;
        ts.color = style.color;
        switch (s.kind) {
        case SpanKind::plain: break;
        case SpanKind::bold: ts.font = fonts::font(fonts::sansFamily(), style.size, 700); break;
        case SpanKind::code:
            ts.font = fonts::font(fonts::monoFamily(), style.size - 1, weight);
            ts.background = codeBg;
            break;
        case SpanKind::link:
            ts.font = fonts::font(fonts::sansFamily(), style.size, 600);
            ts.color = t.primary;
            ts.underline = ColorAlpha::op(t.primary, 0.4);
            ts.link = s.target;
            break;
        case SpanKind::italic: ts.font = fonts::font(fonts::sansFamily(), style.size, weight, 0, true); break;
        }
        spans.append(ts);
    }
    l.box.emplace();
    l.box->setSpans(spans, style);
    return *l.box;
}

qreal MarkdownText::estimate(const Laid &l, qreal width) const
{
    // By the length of the source at the average advance of the body font: close enough for
    // the page's length until the block is laid out.
    if (m_averageAdvance < 0)
        m_averageAdvance = QFontMetricsF(fonts::font(fonts::sansFamily(), m_size, 400)).averageCharWidth();
    const qreal size = l.kind == BlockKind::heading ? headingSize(l.level) * m_size / 14 : m_size;
    const qreal perLine = std::max<qreal>(1, width / (m_averageAdvance * size / m_size));
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(l.source.size()) / perLine));
    // With a size of 14, an average advance of 7 and a width of 350, a line holds 50 characters:
    // 120 characters make 3 lines, or 3 * 14 * 1.5 = 63. Markup characters are counted too.
    return l.source.isEmpty() ? 0 : lines * size * 1.5;
}

bool MarkdownText::isLaidOut(const Laid &l, qreal width) { return std::abs(l.laidWidth - width) < 0.01; }

// Measures the block unless its cached height is for this width. Only the last width is
// remembered, so asking for two widths in turn measures again each time.
qreal MarkdownText::layOut(const Laid &l, qreal width) const
{
    if (!isLaidOut(l, width)) {
        l.laidHeight = boxOf(l).heightForWidth(width);
        l.laidWidth = width;
    }
    return l.laidHeight;
}

// Gives the real height where it is known or where the block belongs to the part laid out at once,
// and otherwise an estimate that leaves the block as it is.
qreal MarkdownText::textHeight(size_t index, qreal width, bool atOnce) const
{
    const Laid &l = m_laid[index];
    if (isLaidOut(l, width) || (atOnce && index >= m_atOnce))
        return layOut(l, width);
    return estimate(l, width);
}

// Calls f for each block in order with its index, the block, its top, its text's left edge and the
// text's width. The height is asked only after f returns: when f lays the block out, the blocks
// below are already placed by its real height.
void MarkdownText::walk(qreal width, const std::function<void(size_t, const Laid &, qreal, qreal, qreal)> &f, bool atOnce) const
{
    const auto height = [&](size_t i, qreal w) { return textHeight(i, w, atOnce); };
    qreal y = 0;
    for (size_t i = 0; i < m_laid.size(); ++i) {
        const Laid &l = m_laid[i];
        switch (l.kind) {
        case BlockKind::paragraph:
            f(i, l, y, 0, width);
            y += height(i, width) + kParagraphAfter;
            break;
        case BlockKind::heading:
            y += kHeadingBefore;
            f(i, l, y, 0, width);
            y += height(i, width) + kHeadingAfter;
            break;
        case BlockKind::rule:
            f(i, l, y, 0, width);
            y += kRuleHeight;
            break;
        case BlockKind::bullet:
        case BlockKind::numbered: {
            const qreal x = kItemIndent + l.markerW;
            // Keeps the text width positive when the widget is narrower than the marker's column.
            const qreal w = std::max<qreal>(1, width - x);
            f(i, l, y, x, w);
            y += height(i, w) + kItemAfter;
            break;
        }
        }
    }
}

qreal MarkdownText::blockHeight(size_t index, qreal width, bool atOnce) const
{
    // A rule has no text to measure, so its height is fixed and the same at every width.
    return m_laid[index].kind == BlockKind::rule ? kRuleHeight : textHeight(index, width, atOnce);
}

// Lays out the blocks that touch the rows from top to bottom. Returns whether any real height
// differed from its estimate, in which case the page must ask for the height again.
bool MarkdownText::layOutBetween(qreal top, qreal bottom, qreal width)
{
    // Laying a block out may move those under it into the rows or out of them: again until
    // the same blocks stand there.
    bool changed = false;
    // The passes are limited, so that a single paint cannot go on measuring without end.
    for (int pass = 0; pass < 4; ++pass) {
        bool more = false;
        walk(width, [&](size_t i, const Laid &l, qreal y, qreal, qreal w) {
            if (l.kind == BlockKind::rule || isLaidOut(l, w) || y > bottom || y + blockHeight(i, w) < top)
                return;
            const qreal before = estimate(l, w);
            // A block that comes out exactly as estimated moves nothing below it, so it calls for
            // no further pass.
            more |= layOut(l, w) != before;
        });
        changed |= more;
        if (!more)
            break;
    }
    return changed;
}

void MarkdownText::scheduleIdle()
{
    // Zero means that no block was left for later.
    if (m_atOnce == 0)
        return;
    // A timer of 0 ms fires once the events waiting are handled: the steps go between them,
    // and a posted chain of steps would keep the loop from the others.
    if (!m_idle) {
        m_idle = new QTimer(this);
        m_idle->setInterval(0);
        connect(m_idle, &QTimer::timeout, this, &MarkdownText::layOutIdle);
    }
    m_idle->start();
}

void MarkdownText::layOutIdle()
{
    // Shown only: a text off screen is laid out when it shows, at the width it has then.
    m_idle->stop();
    if (!isVisible() || width() <= 0)
        return;
    QElapsedTimer clock;
    clock.start();
    bool changed = false;
    bool left = false;
    walk(width(), [&](size_t i, const Laid &l, qreal, qreal, qreal w) {
        if (l.kind == BlockKind::rule || i >= m_atOnce || isLaidOut(l, w))
            return;
        // walk() cannot be broken off, so after the time is up the remaining blocks are only
        // noted. The clock is read between blocks: one long block may overrun the slice.
        if (clock.elapsed() >= kIdleSliceMs) {
            left = true;
            return;
        }
        const qreal before = estimate(l, w);
        changed |= layOut(l, w) != before;
    });
    if (changed) {
        updateGeometry();
        update();
    }
    if (left)
        scheduleIdle();
}

qreal MarkdownText::layoutHeight(qreal width, bool atOnce) const
{
    qreal h = 0;
    // Both calls get the same atOnce, so that a block's top and its height rest on the same
    // measure.
    walk(
        width, [&](size_t i, const Laid &, qreal top, qreal, qreal w) { h = std::max(h, top + blockHeight(i, w, atOnce)); }, atOnce);
    // The space after the last block belongs to the column too.
    if (!m_laid.empty()) {
        switch (m_laid.back().kind) {
        case BlockKind::paragraph: h += kParagraphAfter; break;
        case BlockKind::heading: h += kHeadingAfter; break;
        case BlockKind::bullet:
        case BlockKind::numbered: h += kItemAfter; break;
        case BlockKind::rule: break;
        }
    }
    return h;
}

int MarkdownText::heightForWidth(int width) const { return int(std::ceil(layoutHeight(width))); }

QSize MarkdownText::sizeHint() const
{
    // A layout asks at this width besides the one it gives: a long text is not laid out for it.
    const int w = 480;
    // Only a text with no block left for idle time is measured really here; a longer one would
    // replace its cached heights with those for 480.
    return {w, int(std::ceil(layoutHeight(w, m_atOnce == 0)))};
}

// Gives one line per block with the markup taken out and the marker kept: "- **a** b" becomes "• a
// b". Rules are left out.
QString MarkdownText::plainText() const
{
    QStringList lines;
    for (const Laid &l : m_laid) {
        if (l.kind == BlockKind::rule)
            continue;
        QString text;
        for (const markdown::Span &s : spansOf(l))
            text += s.text;
        lines << (l.marker.isEmpty() ? text : l.marker + QLatin1Char(' ') + text);
    }
    return lines.join(QLatin1Char('\n'));
}

QList<TextSpan> MarkdownText::blockSpans(int index) const
{
    if (index < 0 || index >= int(m_laid.size()))
        return {};
    return boxOf(m_laid[size_t(index)]).spans();
}

QStringList MarkdownText::linkTargets() const
{
    QStringList out;
    for (const Link &l : links())
        out << l.target;
    return out;
}

// Finds the link under a point given in widget coordinates, or an empty string. Once one is found,
// the other blocks are passed over.
QString MarkdownText::linkAt(const QPoint &pos) const
{
    QString found;
    walk(width(), [&](size_t i, const Laid &l, qreal top, qreal x, qreal w) {
        if (!found.isEmpty() || l.kind == BlockKind::rule || pos.y() < top || pos.y() > top + textHeight(i, w))
            return;
        // The box expects a point relative to its own corner, so the block's offset is taken off
        // first.
        found = boxOf(l).linkAt(QPointF(pos.x() - x, pos.y() - top), w);
    });
    return found;
}

void MarkdownText::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    // Heights are cached for one width, so the blocks that wait for idle time need measuring at
    // the new one.
    scheduleIdle();
}

void MarkdownText::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    // An idle step that comes while the text is hidden stops without asking for another, so
    // showing has to start it again.
    scheduleIdle();
}

void MarkdownText::paintEvent(QPaintEvent *e)
{
    // Must come before any box is used, or the old theme's colours would be painted.
    if (m_restyle)
        restyle();
    const QRect rows = e->rect();
    // The blocks in the rows painted are laid out now; the page takes their real heights next.
    if (layOutBetween(rows.top(), rows.bottom(), width()))
        updateGeometry();
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont markerFont = fonts::font(fonts::sansFamily(), m_size, 400);
    const QFontMetricsF mfm(markerFont);
    QString focused;
    if (hasFocus() && m_focusLink >= 0)
        focused = linkTargets().value(m_focusLink);
    walk(width(), [&](size_t i, const Laid &l, qreal top, qreal x, qreal w) {
        // Blocks wholly outside the painted rows are skipped, which also spares building their
        // boxes.
        if (top > rows.bottom() || top + blockHeight(i, w) < rows.top())
            return;
        if (l.kind == BlockKind::rule) {
            p.fillRect(QRectF(0, top + kRuleHeight / 2 - 0.5, width(), 1), t.line);
            return;
        }
        const TextBox &box = boxOf(l);
        if (!l.marker.isEmpty()) {
            const qreal line = m_size * 1.5;
            p.setFont(markerFont);
            p.setPen(t.textMuted);
            // drawText wants the baseline, so the marker is centred in the first line. At size 14
            // the line is 21 high; an ascent of 13 and a descent of 4 put the baseline (21 - 17) /
            // 2 + 13 = 15 below the inset.
            p.drawText(QPointF(kItemIndent, top + box.topInset() + (line - (mfm.ascent() + mfm.descent())) / 2 + mfm.ascent()), l.marker);
        }
        box.paint(&p, QPointF(x, top), w);
        if (!focused.isEmpty()) {
            // A ring round the focused link's first line.
            for (const markdown::Span &s : spansOf(l))
                if (s.kind == SpanKind::link && s.target == focused) {
                    p.setPen(QPen(ColorAlpha::op(t.cyan, 0.7), 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(QRectF(x - 2, top, 4 + w, box.heightOfLines(1)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                    break;
                }
        }
    });
}

void MarkdownText::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(linkAt(e->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    KitWidget::mouseMoveEvent(e);
}

void MarkdownText::mousePressEvent(QMouseEvent *e) { m_press.press(e, linkAt(e->position().toPoint())); }

void MarkdownText::mouseReleaseEvent(QMouseEvent *e)
{
    // The link is looked up again at the release point, and it opens only if the tracker accepts
    // it together with the press. Otherwise the event is ignored and goes on to the parent.
    const QString link = linkAt(e->position().toPoint());
    if (m_press.release(e, link))
        open(link);
    else
        e->ignore();
}

void MarkdownText::focusInEvent(QFocusEvent *e)
{
    KitWidget::focusInEvent(e);
    const int n = int(linkTargets().size());
    if (n == 0)
        m_focusLink = -1;
    else if (e->reason() == Qt::BacktabFocusReason)
        m_focusLink = n - 1;
    else if (m_focusLink < 0 || m_focusLink >= n)
        m_focusLink = 0;
    update();
}

void MarkdownText::focusOutEvent(QFocusEvent *e)
{
    KitWidget::focusOutEvent(e);
    update();
}

// Lets Tab and Shift+Tab step through the links before focus leaves the widget. With three links,
// Tab on index 1 moves to 2 and returns true, meaning handled; from 2 the next would be 3, so the
// base class moves the focus on.
bool MarkdownText::focusNextPrevChild(bool next)
{
    const int n = int(linkTargets().size());
    if (hasFocus() && n > 0) {
        const int to = m_focusLink + (next ? 1 : -1);
        if (to >= 0 && to < n) {
            m_focusLink = to;
            update();
            return true;
        }
    }
    return KitWidget::focusNextPrevChild(next);
}

void MarkdownText::keyPressEvent(QKeyEvent *e)
{
    const QStringList targets = linkTargets();
    // The index is checked against the current links, and stays -1 until a link has been focused;
    // other keys go to the base class.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_focusLink >= 0 && m_focusLink < targets.size()) {
        open(targets[m_focusLink]);
        return;
    }
    KitWidget::keyPressEvent(e);
}

} // namespace qm::ui
