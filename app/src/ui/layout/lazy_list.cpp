#include "ui/layout/lazy_list.h"
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegion>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace qm::ui {

namespace {

// Built ahead of the view on each side, so that scrolling never shows a gap.
int marginFor(int viewportHeight) { return std::max(160, viewportHeight / 2); }

int measure(QWidget *row, int width)
{
    const int h = row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
    return std::max({h, row->minimumHeight(), 1});
}

QWidget *focusTarget(QWidget *row)
{
    if (row->focusPolicy() & Qt::TabFocus)
        return row;
    for (QWidget *w : row->findChildren<QWidget *>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(row))
            return w;
    return nullptr;
}

// The list and the rows that exist now, in their order; rows kept for reuse are not there.
class LazyListAccessible : public QAccessibleWidget {
public:
    explicit LazyListAccessible(LazyList *list) : QAccessibleWidget(list, QAccessible::List) {}
    LazyList *list() const { return static_cast<LazyList *>(widget()); }

    int childCount() const override { return int(list()->shownRows().size()); }
    QAccessibleInterface *child(int index) const override
    {
        const QList<QWidget *> rows = list()->shownRows();
        if (index < 0 || index >= rows.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(rows[index]);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        return int(list()->shownRows().indexOf(qobject_cast<QWidget *>(child->object())));
    }
};

} // namespace

LazyList::LazyList(Options options, Rows rows, QWidget *parent)
    : KitWidget(parent), m_opt(options), m_unknownHeight(std::max(1, options.estimatedRowHeight))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        for (QWidget *w = now; w && w != this; w = w->parentWidget()) {
            if (w->parentWidget() == this) {
                if (const int i = indexOf(w); i >= 0)
                    m_current = i;
                return;
            }
        }
    });
    setRows(std::move(rows));
}

LazyList *LazyList::keep(QPointer<LazyList> &held, Options options, Rows rows)
{
    if (held) {
        held->setRows(std::move(rows));
        return held;
    }
    held = new LazyList(options, std::move(rows));
    return held;
}

void LazyList::setRows(Rows rows)
{
    const bool sameCount = rows.count == m_rows.count;
    m_rows = std::move(rows);
    m_rows.count = std::max(0, m_rows.count);
    if (m_rows.rebind) {
        // The rows shown are refilled first, where they stand: hiding and showing them again
        // costs more than the refill. Those not needed are hidden below. The last kept is
        // taken first, so the first row in view takes the widget that stood first.
        for (auto s = m_shown.rbegin(); s != m_shown.rend(); ++s)
            m_pool << s->widget;
        m_shown.clear();
    } else {
        dropAll();
        for (QWidget *w : std::as_const(m_pool))
            w->deleteLater();
        m_pool.clear();
    }
    if (!sameCount) {
        // The estimate stays, so the page keeps its length until the new rows are measured.
        m_heights.assign(size_t(m_rows.count), -1);
        m_measuredSum = 0;
        m_measuredCount = 0;
    }
    m_prefixValid = 0;
    if (m_current >= m_rows.count)
        m_current = -1;
    if (m_anchor >= m_rows.count)
        m_anchor = m_rows.count - 1;
    updateGeometry();
    // Another length: the page takes it now, so that the rows are placed in the page's real
    // range (at its end, say, when fewer rows are left than the view stood below).
    if (!sameCount && isVisible()) {
        m_scroll.find();
        if (m_scroll.area()) {
            // On the way the page's parts stand anywhere: a pass there would find no row in
            // reach and hide them all, to show them again just after.
            const QScopedValueRollback settling(m_arranging, true);
            settlePage();
        }
    }
    arrange(true);
    hidePool();
    update();
}

QList<QWidget *> LazyList::shownRows() const
{
    QList<QWidget *> out;
    out.reserve(qsizetype(m_shown.size()));
    for (const Shown &s : m_shown)
        out << s.widget;
    return out;
}

QWidget *LazyList::rowWidget(int index) const
{
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), index, [](const Shown &s, int i) { return s.index < i; });
    return it != m_shown.end() && it->index == index ? it->widget : nullptr;
}

int LazyList::indexOf(const QWidget *row) const
{
    for (const Shown &s : m_shown)
        if (s.widget == row)
            return s.index;
    return -1;
}

int LazyList::widgetCount() const { return int(m_shown.size() + size_t(m_pool.size())); }

qreal LazyList::average() const { return m_measuredCount > 0 ? qreal(m_measuredSum) / m_measuredCount : m_unknownHeight; }

int LazyList::heightOf(int index) const
{
    const int h = m_heights[size_t(index)];
    return h >= 0 ? h : int(std::lround(m_unknownHeight));
}

// `fresh`: nothing was measured before this pass, so nobody has seen the page's length yet.
bool LazyList::setMeasured(int index, int height, bool fresh)
{
    int &h = m_heights[size_t(index)];
    if (h == height)
        return false;
    const bool seen = h >= 0;
    if (seen) {
        m_measuredSum -= h;
        --m_measuredCount;
    }
    h = height;
    m_measuredSum += h;
    ++m_measuredCount;
    m_prefixValid = std::min(m_prefixValid, index + 1);
    const qint64 unknown = qint64(m_heights.size()) - m_measuredCount;
    if (fresh || unknown == 0) {
        m_unknownHeight = average();
    } else if (!seen) {
        // The rows not seen yet take up the difference, so the page keeps its length as rows
        // come into view, and move a share of the way to the average of the seen ones, so the
        // estimate's error is gone by the last row instead of jumping out at the end.
        qreal u = m_unknownHeight + (m_unknownHeight - height) / qreal(unknown);
        u += (average() - u) / qreal(unknown);
        m_unknownHeight = std::clamp(u, average() / 2, average() * 2);
    }
    return true;
}

void LazyList::resetHeights()
{
    m_unknownHeight = average();
    std::fill(m_heights.begin(), m_heights.end(), -1);
    m_measuredSum = 0;
    m_measuredCount = 0;
    m_prefixValid = 0;
}

void LazyList::extendPrefix(int index) const
{
    if (index < m_prefixValid)
        return;
    const size_t n = size_t(m_rows.count) + 1;
    if (m_measuredAbove.size() != n) {
        m_measuredAbove.resize(n);
        m_unknownAbove.resize(n);
    }
    if (m_prefixValid == 0) {
        m_measuredAbove[0] = 0;
        m_unknownAbove[0] = 0;
        m_prefixValid = 1;
    }
    for (int i = m_prefixValid; i <= index; ++i) {
        const int h = m_heights[size_t(i - 1)];
        m_measuredAbove[size_t(i)] = m_measuredAbove[size_t(i - 1)] + std::max(h, 0);
        m_unknownAbove[size_t(i)] = m_unknownAbove[size_t(i - 1)] + (h < 0 ? 1 : 0);
    }
    m_prefixValid = index + 1;
}

int LazyList::rowTop(int index) const
{
    const int i = std::clamp(index, 0, m_rows.count);
    extendPrefix(i);
    return int(m_measuredAbove[size_t(i)] + std::llround(qreal(m_unknownAbove[size_t(i)]) * m_unknownHeight)) + i * gap();
}

int LazyList::indexAtY(int y) const
{
    if (m_rows.count == 0)
        return -1;
    // The last row whose top is at or above y.
    int lo = 0;
    int hi = m_rows.count;
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (rowTop(mid) <= y)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::clamp(lo - 1, 0, m_rows.count - 1);
}

int LazyList::heightForWidth(int width) const
{
    if (m_rows.count == 0)
        return 0;
    if (width == m_measuredWidth)
        return rowTop(m_rows.count) - gap();
    return int(std::llround(m_rows.count * m_unknownHeight)) + (m_rows.count - 1) * gap();
}

QSize LazyList::sizeHint() const
{
    const int w = width() > 0 ? width() : 360;
    return {w, heightForWidth(w)};
}

void LazyList::scrolled()
{
    if (m_arranging)
        return;
    // The user moved: the row now at the top is the one to keep there, or the page's end when
    // they went there.
    const QScrollBar *bar = m_scroll.area()->verticalScrollBar();
    m_atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    const int top = mapFrom(m_scroll.area()->viewport(), QPoint(0, 0)).y();
    m_anchor = top > 0 && m_rows.count > 0 ? indexAtY(top) : -1;
    m_anchorOffset = m_anchor >= 0 ? rowTop(m_anchor) - top : 0;
    arrange(true, false);
}

QRect LazyList::reach() const
{
    if (!m_scroll.area()) {
        // Not in a scroll area: what the window can show of the list.
        const int top = -mapTo(window(), QPoint(0, 0)).y();
        return QRect(0, top, width(), window()->height()).intersected(QRect(0, 0, width(), heightForWidth(width())));
    }
    QWidget *viewport = m_scroll.area()->viewport();
    const QRect seen(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    const int margin = m_ahead ? marginFor(viewport->height()) : 0;
    return seen.adjusted(0, -margin, 0, margin).intersected(QRect(0, 0, width(), heightForWidth(width())));
}

void LazyList::watchRow(QWidget *row) { row->installEventFilter(this); }

QWidget *LazyList::take(int index)
{
    // Any kept row that takes this one's data, one of its kind before the others, the latest
    // kept first. When none does, one goes for the row built instead, so the kept rows stay
    // as many as before.
    const int kind = m_rows.kind ? m_rows.kind(index) : 0;
    if (m_rows.rebind && !m_pool.isEmpty()) {
        const auto refill = [&](qsizetype i) {
            if (!m_rows.rebind(m_pool[i], index))
                return false;
            setItemKind(m_pool[i], kind);
            return true;
        };
        if (m_rows.kind)
            for (qsizetype i = m_pool.size() - 1; i >= 0; --i)
                if (itemKind(m_pool[i]) == kind && refill(i))
                    return m_pool.takeAt(i);
        for (qsizetype i = m_pool.size() - 1; i >= 0; --i)
            if (refill(i))
                return m_pool.takeAt(i);
        QWidget *unfit = m_pool.takeLast();
        unfit->hide();
        unfit->removeEventFilter(this);
        unfit->deleteLater();
    }
    QWidget *row = m_rows.build(index);
    setItemKind(row, kind);
    row->setParent(this);
    watchRow(row);
    return row;
}

void LazyList::release(QWidget *row)
{
    // Enough are kept to refill a whole screen; the rest go. A kept row stays shown until the
    // pass ends (hidePool): a scroll step refills it for a row coming in, and hiding and
    // showing it again would cost more than the refill. One with the focus hides now, so
    // that the focus does not stay on a row that shows another entry.
    if (m_rows.rebind && m_pool.size() < qsizetype(m_shown.size()) + 8) {
        const QWidget *focus = QApplication::focusWidget();
        if (focus && (focus == row || row->isAncestorOf(focus)))
            row->hide();
        m_pool << row;
        return;
    }
    row->hide();
    row->removeEventFilter(this);
    row->deleteLater();
}

void LazyList::hidePool()
{
    for (QWidget *w : std::as_const(m_pool))
        if (!w->isHidden())
            w->hide();
}

void LazyList::dropAll()
{
    for (const Shown &s : m_shown)
        release(s.widget);
    m_shown.clear();
}

// Rows above the one at the top were measured or the data changed: it stays in place (or the
// page at its end).
void LazyList::holdPosition()
{
    if (!m_scroll.area())
        return;
    QScrollBar *bar = m_scroll.area()->verticalScrollBar();
    if (m_atEnd) {
        bar->setValue(bar->maximum());
        return;
    }
    if (m_anchor < 0 || m_anchor >= m_rows.count)
        return;
    const int top = mapFrom(m_scroll.area()->viewport(), QPoint(0, 0)).y();
    if (const int delta = rowTop(m_anchor) - m_anchorOffset - top; delta != 0)
        bar->setValue(bar->value() + delta); // clamped until the page grows; tried again then
}

// The page's layouts follow the list's new length one level per posted request; they run now,
// so that the scroll bar's range is the page's real length before it is scrolled by.
void LazyList::settlePage()
{
    // Done when the list has its length and the page its own: a column with a stretch below
    // gives the list its length while the page keeps the old one a few levels longer.
    const auto settled = [this] {
        if (height() != heightForWidth(width()))
            return false;
        const QScrollArea *area = m_scroll.area();
        if (!area || !area->widgetResizable() || !area->widget())
            return true;
        const QWidget *page = area->widget();
        const QWidget *viewport = area->viewport();
        return !page->hasHeightForWidth() || page->height() == std::max(viewport->height(), page->heightForWidth(viewport->width()));
    };
    for (int level = 0; level < 16 && !settled(); ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void LazyList::arrange(bool settle, bool measureShown)
{
    // Off screen (built, between two views, on a page not shown) the list's geometry is not
    // the page's: rows are built once it is shown there.
    if (m_arranging || width() <= 0 || !isVisible())
        return;
    m_scroll.find();
    m_arranging = true;
    // Only a new width repaints the whole list; rows brought or moved repaint their own
    // place and their dividers, and the rest are moved with the page.
    bool changed = false;
    QRegion moved;
    if (width() != m_measuredWidth) {
        changed = true;
        resetHeights();
        m_measuredWidth = width();
        updateGeometry();
    }
    const bool fresh = m_measuredCount == 0;
    // Inside a layout pass (a resize, a move) the page is laid out by its own posted requests
    // afterwards and arranges the list again; otherwise it is laid out at once.
    settle = settle && m_scroll.area();
    for (int pass = 0; pass < 4; ++pass) {
        holdPosition();
        const QRect r = reach();
        if (m_rows.count == 0 || r.isEmpty()) {
            changed |= !m_shown.empty();
            dropAll();
            break;
        }
        const int first = indexAtY(r.top());
        const auto outside = [&](const Shown &s) { return s.index < first || rowTop(s.index) > r.bottom(); };
        for (const Shown &s : m_shown)
            if (outside(s))
                release(s.widget);
        std::erase_if(m_shown, outside);
        std::vector<Shown> next;
        bool grew = false;
        for (int i = first; i < m_rows.count && rowTop(i) <= r.bottom(); ++i) {
            QWidget *row = rowWidget(i);
            const bool isNew = !row;
            if (isNew)
                row = take(i);
            next.push_back({i, row});
            if (isNew || measureShown || m_heights[size_t(i)] < 0)
                grew |= setMeasured(i, measure(row, width()), fresh);
        }
        // Rows pushed out of reach by a taller row above them.
        for (const Shown &s : m_shown)
            if (std::none_of(next.begin(), next.end(), [&](const Shown &n) { return n.widget == s.widget; }))
                release(s.widget);
        m_shown = std::move(next);
        moved += place();
        if (!grew)
            break;
        updateGeometry();
        if (settle)
            settlePage();
    }
    hidePool();
    m_arranging = false;
    if (changed)
        update();
    else if (!moved.isEmpty())
        update(moved);
}

QRegion LazyList::place()
{
    // The list paints the divider above each row: where a row comes or goes, so does its line.
    QRegion moved;
    const auto withLine = [](const QRect &r) { return r.adjusted(0, -1, 0, 0); };
    for (const Shown &s : m_shown) {
        const QRect to(0, rowTop(s.index), width(), heightOf(s.index));
        const bool wasShown = !s.widget->isHidden();
        if (wasShown && s.widget->geometry() == to)
            continue;
        if (wasShown)
            moved += withLine(s.widget->geometry());
        moved += withLine(to);
        s.widget->setGeometry(to);
        s.widget->show();
    }
    return moved;
}

void LazyList::scrollToRow(int index)
{
    if (index < 0 || index >= m_rows.count)
        return;
    m_scroll.find();
    if (!m_scroll.area()) {
        arrange();
        return;
    }
    const int top = rowTop(index);
    const int h = heightOf(index);
    QWidget *content = m_scroll.area()->widget();
    const QPoint at = mapTo(content, QPoint(0, top + h / 2));
    m_scroll.area()->ensureVisible(at.x(), at.y(), 0, h / 2 + 8);
    arrange(true);
    // Measured now: the row may have grown past the view's edge.
    if (QWidget *row = rowWidget(index)) {
        const QPoint now = row->mapTo(content, QPoint(0, row->height() / 2));
        m_scroll.area()->ensureVisible(now.x(), now.y(), 0, row->height() / 2 + 8);
    }
}

void LazyList::setCurrentIndex(int index)
{
    if (index < 0 || index >= m_rows.count)
        return;
    m_current = index;
    scrollToRow(index);
    if (QWidget *row = rowWidget(index))
        if (QWidget *target = focusTarget(row))
            target->setFocus(Qt::OtherFocusReason);
}

bool LazyList::handleKey(QWidget *row, int key)
{
    const int i = indexOf(row);
    if (i < 0)
        return false;
    const int page = m_scroll.area() ? std::max(1, m_scroll.area()->viewport()->height() / std::max(1, heightOf(i))) : 10;
    int to = i;
    switch (key) {
    case Qt::Key_Down: to = i + 1; break;
    case Qt::Key_Up: to = i - 1; break;
    case Qt::Key_PageDown: to = i + page; break;
    case Qt::Key_PageUp: to = i - page; break;
    case Qt::Key_Home: to = 0; break;
    case Qt::Key_End: to = m_rows.count - 1; break;
    default: return false;
    }
    setCurrentIndex(std::clamp(to, 0, m_rows.count - 1));
    return true;
}

void LazyList::buildAheadAfterPaint()
{
    if (m_ahead || m_aheadQueued)
        return;
    m_aheadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_ahead = true;
            arrange(true, false);
        },
        Qt::QueuedConnection);
}

void LazyList::paintEvent(QPaintEvent *)
{
    buildAheadAfterPaint();
    if (!m_opt.dividerIndent || m_shown.empty())
        return;
    QPainter p(this);
    const qreal indent = *m_opt.dividerIndent;
    for (const Shown &s : m_shown)
        if (s.index > 0)
            p.fillRect(QRectF(indent, rowTop(s.index) - 1, width() - indent, 1), th().line);
}

void LazyList::resizeEvent(QResizeEvent *e)
{
    KitWidget::resizeEvent(e);
    arrange();
}

void LazyList::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    m_scroll.find();
    arrange();
}

void LazyList::moveEvent(QMoveEvent *e)
{
    KitWidget::moveEvent(e);
    arrange();
}

bool LazyList::eventFilter(QObject *watched, QEvent *event)
{
    // Rows may cover the whole list, which then paints nothing of its own.
    if (event->type() == QEvent::Paint)
        buildAheadAfterPaint();
    if (event->type() == QEvent::KeyPress) {
        // Key presses that the row's own controls leave unused reach the row.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier && handleKey(static_cast<QWidget *>(watched), key->key()))
            return true;
    }
    return KitWidget::eventFilter(watched, event);
}

bool LazyList::event(QEvent *e)
{
    // A row asked for another size (a text set later, a language switch): measure again,
    // once for all the rows that asked.
    if (e->type() == QEvent::LayoutRequest && !m_arrangeQueued) {
        m_arrangeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_arrangeQueued = false;
                arrange(true);
            },
            Qt::QueuedConnection);
    }
    return KitWidget::event(e);
}

QAccessibleInterface *LazyList::createAccessible() { return new LazyListAccessible(this); }

} // namespace qm::ui
