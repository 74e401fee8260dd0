/*
 * Covers the host with a scrim and keeps the keyboard focus inside it. A subclass hands its panel
 * to setPanel() and then calls open(), which sizes the layer, has the subclass place the panel and
 * moves the focus in; a filter on the host repeats the sizing and placing on each resize. The old
 * focus is given back in the destructor, so hiding the layer alone does not return it.
 */
#include "ui/feedback/overlay.h"
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qm::ui {

Overlay::Overlay(QWidget *host) : KitWidget(host)
{
    // Noted before open() moves the focus; the guarded pointer reads null if that widget is
    // deleted in the meantime.
    m_previousFocus = QApplication::focusWidget();
    setFocusPolicy(Qt::StrongFocus);
    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
}

Overlay::~Overlay()
{
    if (m_previousFocus)
        m_previousFocus->setFocus(Qt::OtherFocusReason);
}

void Overlay::setPanel(QWidget *panel)
{
    m_panel = panel;
    panel->setParent(this);
}

void Overlay::open()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    placePanel();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
    if (m_panel)
        m_panel->setFocus(Qt::OtherFocusReason);
    // Moves on from the panel to a control: when the panel itself takes no Tab, it is not among
    // the stops and the first one is chosen.
    focusNextPrevChild(true);
}

void Overlay::setScrimOpacity(qreal opacity)
{
    m_scrimOpacity = opacity;
    update();
}

bool Overlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return KitWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setOpacity(m_scrimOpacity);
    p.fillRect(rect(), th().scrim);
}

bool Overlay::onScrim(const QMouseEvent *e) const { return !m_panel || !m_panel->geometry().contains(e->position().toPoint()); }

// The scrim takes every press, so nothing under it is reached.
void Overlay::mousePressEvent(QMouseEvent *e)
{
    m_press.press(e, onScrim(e));
    e->accept();
}

void Overlay::mouseReleaseEvent(QMouseEvent *e)
{
    if (m_press.release(e, onScrim(e)))
        dismiss();
    e->accept();
}

void Overlay::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    e->accept();
}

bool Overlay::focusNextPrevChild(bool next)
{
    // Tab cycles inside the overlay only, from the last control back to the first. The
    // window's chain runs through every page the branches keep, so it is walked whole once.
    QList<QWidget *> stops;
    QWidget *w = this;
    do {
        if (w != this && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            stops << w;
        w = w->nextInFocusChain();
    } while (w && w != this);
    if (stops.isEmpty())
        return true;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    const qsizetype n = stops.size();
    // With 3 stops, forward from the last gives (2 + 1) % 3 = 0 and back from the first gives (0 +
    // 2) % 3 = 2; adding n - 1 keeps the sum from going negative.
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    stops[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace qm::ui
