/*
 * Arranges items in wrapping rows. One routine, doLayout(), both measures and places them, so the
 * height reported for a width matches the later placement. The layout owns its items, and empty
 * ones take neither space nor gap.
 */
#include "ui/primitives/flow_layout.h"
#include <QWidget>

namespace qm::ui {

FlowLayout::FlowLayout(QWidget *parent, int gap) : QLayout(parent), m_gap(gap) { setContentsMargins(0, 0, 0, 0); }

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop. Deleting a widget's item
    // does not delete the widget.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item) { m_items.append(item); }

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

int FlowLayout::heightForWidth(int width) const { return doLayout(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    // One run when there is room for it.
    int w = 0;
    int h = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        w += (w ? m_gap : 0) + s.width();
        h = std::max(h, s.height());
    }
    const QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QSize FlowLayout::minimumSize() const
{
    // The largest single item decides, since each can have a run of its own.
    QSize size;
    for (QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int FlowLayout::doLayout(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int y = area.y();
    int runH = 0;
    QList<QLayoutItem *> run;
    QList<QSize> sizes;
    int x = area.x();

    auto flush = [&] {
        if (apply) {
            for (int i = 0; i < run.size(); ++i) {
                QRect g = run[i]->geometry();
                // The run's height is known once it is complete, so items are centred here: beside
                // a height of 30, one of 20 moves down by 5.
                g.moveTop(y + (runH - sizes[i].height()) / 2);
                g.setSize(sizes[i]);
                run[i]->setGeometry(g);
            }
        }
        run.clear();
        sizes.clear();
    };

    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint();
        // An item wider than the area is narrowed to it, and its height is then asked for at that
        // width.
        s.setWidth(std::min(s.width(), area.width()));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        // QRect::right() is one less than the true edge, hence the + 1. In a width of 100 with gap
        // 8, two items of 46 fit exactly (54 + 46); two of 47 do not.
        if (!run.isEmpty() && x + s.width() > area.right() + 1) {
            // Must come before y and runH change, as flush() reads both.
            flush();
            y += runH + m_gap;
            x = area.x();
            runH = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), s));
        run.append(item);
        sizes.append(s);
        runH = std::max(runH, s.height());
        x += s.width() + m_gap;
    }
    flush();
    const QMargins m = contentsMargins();
    // y already includes the top margin. Two runs of 30 with gap 8 and no margins give 68.
    return y + runH - rect.y() + m.bottom();
}

} // namespace qm::ui
