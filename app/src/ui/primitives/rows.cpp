/*
 * Builds rows and columns on Qt box layouts, placing children by means of stretch spacers among
 * them. The constructors fix where the spacers sit, and the later calls to add or fill count on
 * those positions, so both sides must change together. A wrapping row uses a flow layout instead
 * and has no spacers.
 */
#include "ui/primitives/rows.h"
#include "ui/primitives/flow_layout.h"
#include <QBoxLayout>
#include <cmath>

namespace qm::ui {

namespace primitives {
QList<QWidget *> gapped(const QList<QWidget *> &children, qreal gap, Axis axis)
{
    QList<QWidget *> out;
    // Rounded to the nearest whole pixel: a gap of 7.5 becomes 8.
    const int g = int(std::lround(gap));
    for (QWidget *child : children) {
        // Children a, b, c come out as a, box, b, box, c; an empty list stays empty.
        if (!out.isEmpty()) {
            // The box has no parent yet; a layout that takes the list adopts it.
            auto *box = new QWidget;
            if (axis == Axis::vertical)
                box->setFixedSize(0, g);
            else
                box->setFixedSize(g, 0);
            out.append(box);
        }
        out.append(child);
    }
    return out;
}
} // namespace primitives

namespace {
Qt::Alignment crossAlign(CrossAxis cross, bool horizontalRow)
{
    switch (cross) {
    case CrossAxis::start: return horizontalRow ? Qt::AlignTop : Qt::AlignLeft;
    case CrossAxis::center: return horizontalRow ? Qt::AlignVCenter : Qt::AlignHCenter;
    case CrossAxis::end: return horizontalRow ? Qt::AlignBottom : Qt::AlignRight;
    // No alignment flag lets the layout stretch the child over the whole cross size.
    case CrossAxis::stretch: return {};
    }
    return {};
}
} // namespace

HRow::HRow(const QList<QWidget *> &children, qreal gap, CrossAxis cross, MainAxis main, bool wrap, QWidget *parent)
    : QWidget(parent), m_cross(cross), m_main(main), m_wrap(wrap)
{
    const int g = int(std::lround(gap));
    // The flow layout gets only the gap, so `cross` and `main` have no effect on a wrapping row.
    if (wrap) {
        m_layout = new FlowLayout(this, g);
        for (QWidget *c : children)
            m_layout->addWidget(c);
        return;
    }
    auto *box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(g);
    m_layout = box;
    // Equal stretches on both sides centre the children, while a leading one alone pushes them to
    // the end. A start-aligned row ends in a spacer of factor 0, which takes up leftover width
    // until a child gets a factor.
    if (main == MainAxis::center || main == MainAxis::end)
        box->addStretch(1);
    for (int i = 0; i < children.size(); ++i) {
        // Three children get two stretches, none at the edges, so the first and last touch the
        // row's ends.
        if (main == MainAxis::spaceBetween && i > 0)
            box->addStretch(1);
        box->addWidget(children[i], 0, crossAlign(cross, true));
    }
    if (main == MainAxis::center || main == MainAxis::start)
        box->addStretch(main == MainAxis::center ? 1 : 0);
    if (main == MainAxis::start)
        box->setStretch(box->count() - 1, 0);
}

HRow *HRow::setFill(QWidget *child, int stretch)
{
    if (auto *box = qobject_cast<QBoxLayout *>(m_layout)) {
        const int i = box->indexOf(child);
        // A widget that is not in this row has index -1 and is left untouched.
        if (i >= 0) {
            box->setStretch(i, stretch);
            // The trailing spacer of a start-aligned row must not compete.
            if (m_main == MainAxis::start && box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem())
                box->setStretch(box->count() - 1, 0);
            // The child's own policy must expand as well; its vertical policy is kept.
            QSizePolicy sp = child->sizePolicy();
            sp.setHorizontalPolicy(QSizePolicy::Expanding);
            sp.setHorizontalStretch(stretch);
            child->setSizePolicy(sp);
        }
    }
    return this;
}

void HRow::addChild(QWidget *child)
{
    if (auto *box = qobject_cast<QBoxLayout *>(m_layout)) {
        // In a start-aligned row of two children the count is 3 with the spacer, so the new child
        // goes in at index 2. An end-aligned row has only a leading spacer and simply appends.
        int at = box->count();
        if (m_main == MainAxis::start || m_main == MainAxis::center)
            at = std::max(0, at - 1); // before the trailing spacer
        // The first child of an empty row gets no stretch before it, which keeps the spacers
        // strictly between children.
        if (m_main == MainAxis::spaceBetween && box->count() > 0) {
            box->insertStretch(at, 1);
            ++at;
        }
        box->insertWidget(at, child, 0, crossAlign(m_cross, true));
    } else {
        m_layout->addWidget(child);
    }
}

VCol::VCol(const QList<QWidget *> &children, qreal gap, CrossAxis cross, QWidget *parent) : QWidget(parent), m_cross(cross)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(int(std::lround(gap)));
    // Height for width decides how tall the column is (wrapped texts, grids and flows need
    // more at a narrow width than their preferred height); height beyond that stays below
    // the children instead of spreading them apart.
    m_layout->addStretch(1);
    // Runs after the bottom stretch is in place, because addChild inserts before the last item.
    for (QWidget *c : children)
        addChild(c);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

// With two children and the stretch the count is 3, so the new child lands at index 2 and the
// stretch stays last.
void VCol::addChild(QWidget *child) { m_layout->insertWidget(m_layout->count() - 1, child, 0, crossAlign(m_cross, false)); }

} // namespace qm::ui
