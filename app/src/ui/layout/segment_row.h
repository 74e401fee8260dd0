/*
 * Draws the segments and turns mouse, keyboard and accessible presses into choices for the owner.
 * Labels, counts and the selected index stay in the owner and are read there at each use. A new
 * selection comes back through selectionChanged(), which starts the fade.
 */
#pragma once
#include "ui/layout/segmented.h"
#include "ui/press_tracker.h"

class QVariantAnimation;

namespace qm::ui {

// The painted, focusable row of segments inside a SegmentedBase.
class SegmentRow : public KitWidget {
    Q_OBJECT
public:
    explicit SegmentRow(SegmentedBase *owner);
    ~SegmentRow() override;

    void selectionChanged();
    int focusIndex() const { return m_focus; }
    QRectF segmentRect(int index) const;
    qreal naturalWidth(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::PageTabList; }
    QString accessibleText() const override;
    QAccessibleInterface *createAccessible() override;

    // Accessible parts: one per segment.
    QString segmentText(int index) const;
    // Moves the keyboard position first, then asks the owner; the row may be gone on return.
    void pressSegment(int index);
    QAccessibleInterface *segmentInterface(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void focusInEvent(QFocusEvent *) override;
    void focusOutEvent(QFocusEvent *) override;
    void languageChanged() override;

private:
    int indexAt(const QPointF &pos) const;
    void moveTo(int index);
    // Tells assistive technology which tab has the keyboard.
    void announceFocus();

    SegmentedBase *m_owner;
    std::vector<qreal> m_progress; // selection, animated
    // The progress values when the running animation began, from which it blends.
    std::vector<qreal> m_from;
    QVariantAnimation *m_anim;
    int m_focus = 0;
    PressTracker<int> m_press{{}, -1};
    // By segment index; filled on demand, unregistered in the destructor.
    QList<QAccessible::Id> m_partIds;
};

} // namespace qm::ui
