#pragma once
#include "ui/kit_widget.h"
#include "ui/press_tracker.h"

namespace qm::ui {

// A modal layer over the whole top-level view: the scrim, and a panel placed by the
// subclass. A click on the scrim or Escape dismisses it. It keeps the keyboard focus
// inside while it is open and gives it back when it closes.
class Overlay : public KitWidget {
    Q_OBJECT
public:
    explicit Overlay(QWidget *host);
    ~Overlay() override;

    // Closing by the scrim, Escape or a drag.
    virtual void dismiss() = 0;
    QWidget *panel() const { return m_panel; }
    void setScrimOpacity(qreal opacity);
    bool paintsSurface() const override { return true; }

protected:
    void setPanel(QWidget *panel);
    virtual void placePanel() = 0;
    void open();

    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *m_panel = nullptr;
    QPointer<QWidget> m_previousFocus;
    bool onScrim(const QMouseEvent *e) const;
    PressTracker<> m_press;
    qreal m_scrimOpacity = 1;
};

} // namespace qm::ui
