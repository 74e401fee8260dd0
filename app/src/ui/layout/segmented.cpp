/*
 * Draws a track with a row of segments and shows each segment to assistive technology as a tab. A
 * press by mouse, key or accessible action reaches SegmentRow::pressSegment(), which hands it to
 * SegmentedBase::choose(); that emits activated and then selects the index unless the listener has
 * answered itself. setSelectedIndex() stores the selection and has the row fade from its present
 * look to the new one. A listener may destroy the selector while the signal runs, so code that
 * goes on after a choice checks a QPointer first.
 */
#include "ui/layout/segmented.h"
#include "core/theme.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/layout/segment_row.h"
#include "ui/metrics.h"
#include "ui/scroll_bar.h"
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <cmath>

namespace qm::ui {

namespace {

constexpr qreal kTrackPad = 4;
constexpr qreal kGap = 4;
constexpr qreal kPadH = 12;
constexpr qreal kPadV = 8;
// Font size times line height, 18.9 px. With kPadV above and below, a row is 16 + 18.9 = 34.9,
// rounded up to 35 px high.
constexpr qreal kLabelLine = 14 * 1.35;

using theme::mix;

QFont labelFont(bool selected) { return fonts::sans(14, selected ? TextWeight::semibold : TextWeight::medium); }
QFont countFont() { return fonts::sans(11, TextWeight::bold); }

// One segment as assistive technology sees it: a tab with its label and count.
class SegmentAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SegmentAccessible(SegmentRow *row, int index) : m_row(row), m_index(index) {}

    // Each method that needs the row tests this pointer first and gives an empty answer once it is
    // null.
    bool isValid() const override { return m_row != nullptr; }
    // A segment has no QObject of its own; it is reached by the id it was registered under.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_row ? m_row->window()->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_row ? QAccessible::queryAccessibleInterface(m_row) : nullptr; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!m_row || t != QAccessible::Name)
            return {};
        return m_row->segmentText(m_index);
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        if (!m_row)
            return {};
        // The rectangle is in the row's coordinates, while accessibility wants the screen's. A
        // scrolled row has itself been moved, so mapToGlobal() takes in the scroll position.
        const QRect r = m_row->segmentRect(m_index).toRect();
        return QRect(m_row->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!m_row)
            return s;
        auto *owner = qobject_cast<SegmentedBase *>(m_row->parentWidget());
        // In a scrolling selector the row's direct parent is the scroll area's viewport, so the
        // search climbs until it meets the owner.
        for (QWidget *w = m_row->parentWidget(); w && !owner; w = w->parentWidget())
            owner = qobject_cast<SegmentedBase *>(w);
        s.selectable = true;
        s.focusable = true;
        s.selected = owner && owner->selectedIndex() == m_index;
        s.checked = s.selected;
        s.focused = m_row->hasFocus() && m_row->focusIndex() == m_index;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        if (m_row && name == pressAction())
            m_row->pressSegment(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<SegmentRow> m_row;
    int m_index;
};

// Presents the segments as children although they are no widgets. child(), indexOfChild() and
// focusChild() all go through segmentInterface(), so one index gives the same object each time and
// pointers can be compared.
class SegmentRowAccessible : public QAccessibleWidget {
public:
    explicit SegmentRowAccessible(SegmentRow *row) : QAccessibleWidget(row, QAccessible::PageTabList) {}
    SegmentRow *row() const { return static_cast<SegmentRow *>(widget()); }
    int childCount() const override
    {
        auto *owner = static_cast<SegmentedBase *>(row()->property("_qm_owner").value<QObject *>());
        return owner ? owner->count() : 0;
    }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        return row()->segmentInterface(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (row()->segmentInterface(i) == child)
                return i;
        return -1;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->accessibleText();
        return QAccessibleWidget::text(t);
    }
    // The keyboard is on one tab, where the ring is: that tab is focused, not the list.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.focused = false;
        return s;
    }
    QAccessibleInterface *focusChild() const override { return row()->hasFocus() ? child(row()->focusIndex()) : nullptr; }
};

} // namespace

// ---- SegmentedBase

SegmentedBase::SegmentedBase(QList<Segment> segments, int selected, bool scrollable, QWidget *parent)
    : KitWidget(parent), m_segments(std::move(segments)), m_selected(selected), m_scrollable(scrollable)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(int(kTrackPad), int(kTrackPad), int(kTrackPad), int(kTrackPad));
    m_row = new SegmentRow(this);
    if (scrollable) {
        m_scroll = new QScrollArea(this);
        KitScrollBar::dress(m_scroll);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With both bars off, keyboard moves still scroll the row, through ensureVisible() in
        // moveTo().
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setWidget(m_row);
        m_row->setAutoFillBackground(false); // set by setWidget; the track shows through
        // The row keeps its natural width instead of being fitted to the viewport; what sticks out
        // is what can be scrolled. The area is fixed to the row's height, so nothing moves
        // vertically.
        m_scroll->setWidgetResizable(false);
        m_scroll->setFixedHeight(m_row->sizeHint().height());
        m_row->resize(m_row->sizeHint());
        // The row takes the keyboard focus itself; the area would be a second tab stop.
        m_scroll->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(m_scroll);
    } else {
        layout->addWidget(m_row);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SegmentedBase::~SegmentedBase() = default;

void SegmentedBase::setSelectedIndex(int index)
{
    // Counted before the early return, so a listener that sets the old index again has answered
    // too.
    ++m_answers;
    if (index == m_selected)
        return;
    // Stored as given: an index outside the segments, such as -1, matches none, and all of them
    // fade to unselected.
    m_selected = index;
    m_row->selectionChanged();
}

void SegmentedBase::choose(int index)
{
    const QPointer<SegmentedBase> self(this);
    // Say 0 is selected and 2 is pressed. If the listener does nothing, the number is unchanged
    // and 2 is selected below; if it calls setSelectedIndex(0) to refuse, the number has moved on
    // and 2 is dropped.
    const quint64 answers = m_answers;
    Q_EMIT activated(index);
    // The listener may have replaced this selector (it goes later) or answered itself.
    if (self && m_answers == answers && index >= 0 && index < count())
        setSelectedIndex(index);
}

QRect SegmentedBase::segmentRect(int index) const
{
    // mapTo() adds the track's margin and, in a scrolling selector, the scroll offset.
    const QRectF r = m_row->segmentRect(index);
    return QRect(m_row->mapTo(this, r.topLeft().toPoint()), r.size().toSize());
}

void SegmentedBase::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.line, 1));
    p.setBrush(kit().segmentTrack);
    // Half a pixel inwards, the 1 px line covers whole pixels instead of straddling two.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13.5, 13.5);
}

// ---- SegmentRow

SegmentRow::SegmentRow(SegmentedBase *owner) : KitWidget(owner), m_owner(owner)
{
    // SegmentRowAccessible reads the owner back from this property to count the segments.
    setProperty("_qm_owner", QVariant::fromValue(static_cast<QObject *>(owner)));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const int n = owner->count();
    m_progress.assign(size_t(n), 0);
    // The segment selected at the start is drawn so at once, without a fade.
    if (owner->selectedIndex() >= 0 && owner->selectedIndex() < n)
        m_progress[size_t(owner->selectedIndex())] = 1;
    // With nothing selected (-1) the keyboard starts on the first segment.
    m_focus = std::max(0, owner->selectedIndex());
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(metrics::segmentedAnimMs);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const qreal k = v.toReal();
        for (size_t i = 0; i < m_progress.size(); ++i) {
            const qreal target = int(i) == m_owner->selectedIndex() ? 1 : 0;
            // Halfway (k = 0.5) a segment that began at 0.4 and is now selected stands at 0.4 +
            // 0.6 * 0.5 = 0.7.
            m_progress[i] = m_from[i] + (target - m_from[i]) * k;
        }
        update();
    });
    setSizePolicy(owner->isScrollable() ? QSizePolicy::Fixed : QSizePolicy::Expanding, QSizePolicy::Fixed);
}

SegmentRow::~SegmentRow()
{
    // The parts were registered by id and belong to no QObject, so they are removed here by hand.
    for (QAccessible::Id id : m_partIds)
        QAccessible::deleteAccessibleInterface(id);
}

QAccessibleInterface *SegmentRow::createAccessible() { return new SegmentRowAccessible(this); }

QAccessibleInterface *SegmentRow::segmentInterface(int index)
{
    // Catches up with the owner's count. Each new part takes the next index, so m_partIds[i]
    // stands for segment i, and ids already given out stay the same.
    while (m_partIds.size() < m_owner->count())
        m_partIds.append(QAccessible::registerAccessibleInterface(new SegmentAccessible(this, int(m_partIds.size()))));
    if (index < 0 || index >= m_partIds.size())
        return nullptr;
    return QAccessible::accessibleInterface(m_partIds[index]);
}

QString SegmentRow::segmentText(int index) const
{
    if (index < 0 || index >= m_owner->count())
        return {};
    const auto &s = m_owner->segments()[index];
    QString t = s.label.str();
    // A label "Open" with a count of 3 is read as "Open 3"; a segment without a count gives its
    // label alone.
    if (s.count)
        t += QLatin1Char(' ') + QString::number(*s.count);
    return t;
}

QString SegmentRow::accessibleText() const { return segmentText(m_owner->selectedIndex()); }

void SegmentRow::selectionChanged()
{
    // Copied before start(), since the animation's handler blends from it. A change in the middle
    // of a fade goes on from the look on screen instead of jumping.
    m_from = m_progress;
    m_anim->stop();
    m_anim->start();
    if (QAccessible::isActive()) {
        QAccessibleEvent ev(this, QAccessible::Selection);
        QAccessible::updateAccessibility(&ev);
    }
    notifyAccessibleText();
}

void SegmentRow::languageChanged()
{
    updateGeometry();
    // New labels have other widths. A layout asks for the hint again, but the row in a scroll area
    // lies in no layout and has to be resized here.
    if (m_owner->isScrollable())
        resize(sizeHint());
}

qreal SegmentRow::naturalWidth(int index) const
{
    const auto &s = m_owner->segments()[index];
    // Measured at the selected weight, so a segment does not change width when chosen.
    qreal w = 2 * kPadH + QFontMetricsF(labelFont(true)).horizontalAdvance(s.label.str());
    // The same 6 px between label and count as in paintEvent(); the two must agree or the label is
    // elided at its natural width.
    if (s.count)
        w += 6 + QFontMetricsF(countFont()).horizontalAdvance(QString::number(*s.count));
    return std::ceil(w);
}

QSize SegmentRow::sizeHint() const
{
    qreal w = 0;
    for (int i = 0; i < m_owner->count(); ++i)
        w += (i ? kGap : 0) + naturalWidth(i);
    return {int(std::ceil(w)), int(std::ceil(2 * kPadV + kLabelLine))};
}

QSize SegmentRow::minimumSizeHint() const
{
    if (m_owner->isScrollable())
        return sizeHint();
    // Padding and gaps only, as labels can be elided: three segments need 3 * 24 + 2 * 4 = 80 px.
    // The max() keeps an empty row from counting a negative gap.
    return {int(m_owner->count() * (2 * kPadH) + std::max(0, m_owner->count() - 1) * kGap), sizeHint().height()};
}

QRectF SegmentRow::segmentRect(int index) const
{
    const int n = m_owner->count();
    if (index < 0 || index >= n)
        return {};
    if (m_owner->isScrollable()) {
        qreal x = 0;
        for (int i = 0; i < index; ++i)
            x += naturalWidth(i) + kGap;
        return {x, 0, naturalWidth(index), qreal(height())};
    }
    // Equal shares of what the gaps leave: at 300 px, three segments get (300 - 8) / 3 = 97.3 px
    // each and the second starts at 101.3. The index check above has ruled out n = 0.
    const qreal share = (width() - (n - 1) * kGap) / n;
    return {index * (share + kGap), 0, share, qreal(height())};
}

int SegmentRow::indexAt(const QPointF &pos) const
{
    for (int i = 0; i < m_owner->count(); ++i)
        if (segmentRect(i).contains(pos))
            return i;
    // The gaps belong to no segment; pressSegment() ignores the -1.
    return -1;
}

void SegmentRow::pressSegment(int index)
{
    if (index < 0 || index >= m_owner->count())
        return;
    m_focus = index;
    m_owner->choose(index);
}

void SegmentRow::moveTo(int index)
{
    // Stops at both ends instead of wrapping round. There must be at least one segment, which
    // keyPressEvent() checks before it calls.
    index = std::clamp(index, 0, m_owner->count() - 1);
    m_focus = index;
    // The row's parent is the viewport and the area is above that; without scrolling the cast
    // gives null and the step is skipped.
    if (auto *area = qobject_cast<QScrollArea *>(parentWidget() ? parentWidget()->parentWidget() : nullptr)) {
        const QRectF r = segmentRect(index);
        // The margin is counted from the centre: an 80 px segment asks for 48 px on each side,
        // which is all of it and 8 px of what lies beside it.
        area->ensureVisible(int(r.center().x()), int(r.center().y()), int(r.width() / 2) + 8, 0);
    }
    update();
    QPointer<SegmentRow> self(this);
    pressSegment(index); // the choice may build the page anew
    if (self)
        announceFocus();
}

void SegmentRow::announceFocus()
{
    // The call from focusInEvent() is queued, so the focus may have left again by the time it
    // runs.
    if (!hasFocus() || !QAccessible::isActive() || m_focus < 0 || m_focus >= m_owner->count())
        return;
    QAccessibleEvent ev(this, QAccessible::Focus);
    ev.setChild(m_focus);
    QAccessible::updateAccessibility(&ev);
}

void SegmentRow::mousePressEvent(QMouseEvent *e) { m_press.press(e, indexAt(e->position())); }

void SegmentRow::mouseReleaseEvent(QMouseEvent *e)
{
    const int at = indexAt(e->position());
    if (m_press.release(e, at))
        pressSegment(at);
}

void SegmentRow::keyPressEvent(QKeyEvent *e)
{
    const int n = m_owner->count();
    if (n == 0) {
        KitWidget::keyPressEvent(e);
        return;
    }
    // Arrows step from the selected segment, not from the ring: the two differ after a listener
    // refused a choice. The ring's place counts only when nothing is selected.
    const int from = m_owner->selectedIndex() >= 0 ? m_owner->selectedIndex() : m_focus;
    switch (e->key()) {
    case Qt::Key_Left: moveTo(from - 1); return;
    case Qt::Key_Right: moveTo(from + 1); return;
    case Qt::Key_Home: moveTo(0); return;
    case Qt::Key_End: moveTo(n - 1); return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    // Pressing the segment already selected emits activated again.
    case Qt::Key_Enter: pressSegment(m_focus); return;
    default: KitWidget::keyPressEvent(e);
    }
}

void SegmentRow::focusInEvent(QFocusEvent *e)
{
    KitWidget::focusInEvent(e);
    // The ring returns to the selected segment, wherever the keyboard was when the focus left.
    if (m_owner->selectedIndex() >= 0)
        m_focus = m_owner->selectedIndex();
    update();
    // After the toolkit has told that the row took the focus: the focus is on this tab.
    QMetaObject::invokeMethod(this, &SegmentRow::announceFocus, Qt::QueuedConnection);
}

void SegmentRow::focusOutEvent(QFocusEvent *e)
{
    KitWidget::focusOutEvent(e);
    update();
}

void SegmentRow::paintEvent(QPaintEvent *)
{
    const AppTheme &t = th();
    const KitPalette k = kit();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_owner->count(); ++i) {
        // m_progress was sized in the constructor; a segment beyond it is drawn unselected.
        const qreal s = i < int(m_progress.size()) ? m_progress[size_t(i)] : 0;
        const QRectF r = segmentRect(i);
        if (s > 0) {
            // Border and fill gain opacity with s, so during a fade the old and the new segment
            // both show a part of it.
            p.setPen(QPen(ColorAlpha::op(k.segmentSelectedBorder, k.segmentSelectedBorder.alphaF() * s), 1));
            p.setBrush(ColorAlpha::op(k.segmentSelectedFill, k.segmentSelectedFill.alphaF() * s));
            p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
        }
        if (hasFocus() && i == m_focus) {
            paintFocusRing(&p, r, 10, focusRingColor(t));
        }
        const auto &seg = m_owner->segments()[i];
        const bool selected = i == m_owner->selectedIndex();
        // The weight switches at once while the colours below follow s.
        const QFont lf = labelFont(selected);
        const QFontMetricsF lfm(lf);
        const QString countText = seg.count ? QString::number(*seg.count) : QString();
        const QFont cf = countFont();
        const QFontMetricsF cfm(cf);
        const qreal countW = seg.count ? 6 + cfm.horizontalAdvance(countText) : 0;
        // The count keeps its full width and the label gives way: in 100 px with 20 px for the
        // count, the label has 100 - 24 - 20 = 56 px.
        const QString label = lfm.elidedText(seg.label.str(), Qt::ElideRight, std::max<qreal>(0, r.width() - 2 * kPadH - countW));
        const qreal labelW = lfm.horizontalAdvance(label);
        // Label and count are centred together as one block.
        qreal x = r.center().x() - (labelW + countW) / 2;
        const qreal cy = r.center().y();
        p.setFont(lf);
        p.setPen(mix(t.textMuted, k.segmentSelectedText, s));
        // Text is drawn from its baseline: the line's height is centred on cy, then the ascent
        // added. With ascent 14, descent 4 and cy 17.5 the top is 8.5 and the baseline 22.5.
        p.drawText(QPointF(x, cy - (lfm.ascent() + lfm.descent()) / 2 + lfm.ascent()), label);
        if (seg.count) {
            x += labelW + 6;
            p.setFont(cf);
            p.setPen(mix(t.textFaint, k.segmentSelectedCount, s));
            p.drawText(QPointF(x, cy - (cfm.ascent() + cfm.descent()) / 2 + cfm.ascent()), countText);
        }
    }
}

} // namespace qm::ui
