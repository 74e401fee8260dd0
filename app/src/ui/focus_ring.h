#pragma once
#include "core/theme.h"
#include <QColor>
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

} // namespace qm::ui
