#pragma once
#include "core/theme.h"
#include "ui/kit_widget.h"
#include <QColor>
#include <QPointer>
#include <QRectF>

class QPainter;

namespace qm::ui {

// The keyboard focus ring every focusable kit control draws: 2 px, fully opaque, inset
// so it stays inside the widget. On the page it is the theme's cyan, which keeps at least
// 3:1 against the page, card and field colours of both sets; on a filled control it is
// the control's own ink, which keeps that contrast against the fill.
QColor focusRingColor(const AppTheme &t);
void paintFocusRing(QPainter *p, const QRectF &rect, qreal radius, const QColor &color);
// WCAG contrast ratio of two opaque colours (1 to 21).
qreal contrastRatio(const QColor &a, const QColor &b);

// The ring of a control that paints nothing of its own (a tappable view, a text drawn as a
// button): a layer over it and its children, `outset` px beyond its edges, shown while it
// has the focus. With an outset it stands beside the control, in the control's parent.
class FocusRingLayer : public KitWidget {
    Q_OBJECT
public:
    static void attach(QWidget *target, qreal radius, int outset = 0);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;

private:
    FocusRingLayer(QWidget *target, qreal radius, int outset);
    void follow();

    QPointer<QWidget> m_target;
    qreal m_radius;
    int m_outset;
};

} // namespace qm::ui
