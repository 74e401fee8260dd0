#pragma once
#include "core/theme.h"
#include <QColor>

class QWidget;

namespace qm::ui {

// The kit's own colours that are not fields of AppTheme: fixed surfaces and the literal
// dark/light pairs that components name. Blended with the theme while it switches.
struct KitPalette {
    QColor pageBg;
    QColor cardFill;
    QColor cardFillHover;
    QColor cardBorder;
    QColor cardBorderHover;
    QColor fieldFill;
    QColor cardShadow; // transparent in the dark set: no shadow
    QColor track;      // chart and bar tracks, inline code, switch track off
    QColor segmentTrack;
    QColor segmentSelectedFill;
    QColor segmentSelectedBorder;
    QColor segmentSelectedText;
    QColor segmentSelectedCount;
    QColor auroraButtonFill;
    QColor rowPressed;
    QColor pillFill; // organisation pill
    qreal badgeFillAlpha = 0.12;

    static const KitPalette &dark();
    static const KitPalette &light();
    static KitPalette lerp(const KitPalette &a, const KitPalette &b, qreal t);
    // For a widget's tree (dark where no theme host is installed).
    static KitPalette of(const QWidget *context);
};

} // namespace qm::ui
