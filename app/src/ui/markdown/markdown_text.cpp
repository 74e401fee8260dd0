#include "ui/markdown/markdown_text.h"
#include "core/async.h"
#include "core/links.h"
#include "ui/fonts.h"
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace qm::ui {

using markdown::BlockKind;
using markdown::SpanKind;

namespace {

std::function<void(const QString &)> &opener()
{
    static std::function<void(const QString &)> fn = [](const QString &url) {
        async::detach(links::openWeb(url), QStringLiteral("links"));
    };
    return fn;
}

qreal headingSize(int level) { return level == 1 ? 17 : level == 2 ? 15.5 : 14.5; }

constexpr qreal kParagraphAfter = 6;
constexpr qreal kHeadingBefore = 6;
constexpr qreal kHeadingAfter = 4;
constexpr qreal kRuleHeight = 18;
constexpr qreal kItemIndent = 4;
constexpr qreal kItemAfter = 3;

} // namespace

MarkdownText::MarkdownText(QString text, qreal size, QWidget *parent)
    : KitWidget(parent), m_text(std::move(text)), m_size(size)
{
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setMouseTracking(true);
    m_blocks = markdown::parse(m_text);
    rebuild();
    setFocusPolicy(linkTargets().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
}

QList<MarkdownText::Link> MarkdownText::links() const
{
    QList<Link> out;
    for (const Laid &l : m_laid)
        for (const TextSpan &s : l.box.spans())
            if (!s.link.isNull() && !s.text.isEmpty())
                out << Link{s.text, s.link};
    return out;
}

int MarkdownText::accessiblePartCount() const { return int(links().size()); }

KitWidget::AccessiblePart MarkdownText::accessiblePart(int index) const
{
    const Link link = links().value(index);
    return {.role = QAccessible::Link, .name = link.text, .description = markdown::linkDestination(link.target),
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
    m_blocks = markdown::parse(m_text);
    m_focusLink = -1;
    rebuild();
    setFocusPolicy(linkTargets().isEmpty() ? Qt::NoFocus : Qt::StrongFocus);
    notifyAccessibleText();
}

void MarkdownText::setOpener(std::function<void(const QString &)> fn) { opener() = std::move(fn); }

void MarkdownText::open(const QString &target)
{
    const QString url = markdown::linkDestination(target);
    if (!url.isEmpty() && opener())
        opener()(url);
}

void MarkdownText::themeChanged()
{
    m_restyle = true;
    update();
}

void MarkdownText::rebuild()
{
    restyle();
    updateGeometry();
    update();
}

void MarkdownText::restyle()
{
    m_restyle = false;
    const AppTheme &t = th();
    const QColor codeBg = kit().track;
    m_laid.clear();
    for (const markdown::Block &b : m_blocks) {
        Laid l;
        l.kind = b.kind;
        TextStyle style;
        style.size = m_size;
        style.lineHeight = 1.5;
        style.color = t.text;
        int weight = 400;
        if (b.kind == BlockKind::heading) {
            style.size = headingSize(b.level) * m_size / 14;
            weight = 700;
        }
        style.font = fonts::font(fonts::sansFamily(), style.size, weight);
        if (b.kind == BlockKind::rule) {
            m_laid.push_back(std::move(l));
            continue;
        }
        QList<TextSpan> spans;
        for (const markdown::Span &s : b.spans) {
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
        l.box.setSpans(spans, style);
        if (b.kind == BlockKind::bullet || b.kind == BlockKind::numbered) {
            l.marker = b.marker;
            l.markerW = b.kind == BlockKind::numbered ? 22 : 14;
        }
        m_laid.push_back(std::move(l));
    }
}

void MarkdownText::walk(qreal width, const std::function<void(const Laid &, qreal, qreal, qreal)> &f) const
{
    qreal y = 0;
    for (const Laid &l : m_laid) {
        switch (l.kind) {
        case BlockKind::paragraph:
            f(l, y, 0, width);
            y += l.box.heightForWidth(width) + kParagraphAfter;
            break;
        case BlockKind::heading:
            y += kHeadingBefore;
            f(l, y, 0, width);
            y += l.box.heightForWidth(width) + kHeadingAfter;
            break;
        case BlockKind::rule:
            f(l, y, 0, width);
            y += kRuleHeight;
            break;
        case BlockKind::bullet:
        case BlockKind::numbered: {
            const qreal x = kItemIndent + l.markerW;
            const qreal w = std::max<qreal>(1, width - x);
            f(l, y, x, w);
            y += l.box.heightForWidth(w) + kItemAfter;
            break;
        }
        }
    }
}

qreal MarkdownText::layoutHeight(qreal width) const
{
    qreal h = 0;
    walk(width, [&](const Laid &l, qreal top, qreal, qreal w) {
        const qreal end = l.kind == BlockKind::rule ? top + kRuleHeight : top + l.box.heightForWidth(w);
        h = std::max(h, end);
    });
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
    const int w = 480;
    return {w, heightForWidth(w)};
}

QString MarkdownText::plainText() const
{
    QStringList lines;
    for (const Laid &l : m_laid) {
        if (l.kind == BlockKind::rule)
            continue;
        lines << (l.marker.isEmpty() ? l.box.text() : l.marker + QLatin1Char(' ') + l.box.text());
    }
    return lines.join(QLatin1Char('\n'));
}

QList<TextSpan> MarkdownText::blockSpans(int index) const
{
    if (index < 0 || index >= int(m_laid.size()))
        return {};
    return m_laid[size_t(index)].box.spans();
}

QStringList MarkdownText::linkTargets() const
{
    QStringList out;
    for (const Link &l : links())
        out << l.target;
    return out;
}

QString MarkdownText::linkAt(const QPoint &pos) const
{
    QString found;
    walk(width(), [&](const Laid &l, qreal top, qreal x, qreal w) {
        if (!found.isEmpty() || l.kind == BlockKind::rule)
            return;
        const QPointF local(pos.x() - x, pos.y() - top);
        if (local.y() < 0 || local.y() > l.box.heightForWidth(w))
            return;
        found = l.box.linkAt(local, w);
    });
    return found;
}

void MarkdownText::paintEvent(QPaintEvent *)
{
    if (m_restyle)
        restyle();
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont markerFont = fonts::font(fonts::sansFamily(), m_size, 400);
    const QFontMetricsF mfm(markerFont);
    const QStringList targets = linkTargets();
    const QString focused = hasFocus() && m_focusLink >= 0 && m_focusLink < targets.size() ? targets[m_focusLink] : QString();
    walk(width(), [&](const Laid &l, qreal top, qreal x, qreal w) {
        if (l.kind == BlockKind::rule) {
            p.fillRect(QRectF(0, top + kRuleHeight / 2 - 0.5, width(), 1), t.line);
            return;
        }
        if (!l.marker.isEmpty()) {
            const qreal box = m_size * 1.5;
            p.setFont(markerFont);
            p.setPen(t.textMuted);
            p.drawText(QPointF(kItemIndent, top + l.box.topInset() + (box - (mfm.ascent() + mfm.descent())) / 2 + mfm.ascent()), l.marker);
        }
        l.box.paint(&p, QPointF(x, top), w);
    });
    if (!focused.isEmpty()) {
        // A ring round the focused link's first line.
        walk(width(), [&](const Laid &l, qreal top, qreal x, qreal w) {
            for (const TextSpan &s : l.box.spans())
                if (s.link == focused) {
                    Q_UNUSED(w);
                    p.setPen(QPen(ColorAlpha::op(t.cyan, 0.7), 1));
                    p.setBrush(Qt::NoBrush);
                    p.drawRoundedRect(QRectF(x - 2, top, 4 + w, l.box.heightOfLines(1)).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                    return;
                }
        });
    }
}

void MarkdownText::mouseMoveEvent(QMouseEvent *e)
{
    setCursor(linkAt(e->position().toPoint()).isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    KitWidget::mouseMoveEvent(e);
}

void MarkdownText::mousePressEvent(QMouseEvent *e) { m_press.press(e, linkAt(e->position().toPoint())); }

void MarkdownText::mouseReleaseEvent(QMouseEvent *e)
{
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
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && m_focusLink >= 0 && m_focusLink < targets.size()) {
        open(targets[m_focusLink]);
        return;
    }
    KitWidget::keyPressEvent(e);
}

} // namespace qm::ui
