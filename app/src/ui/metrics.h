#pragma once
// Sizes, radii, timings and text styles of the component kit, in logical pixels and ms.
#include <QtGlobal>

namespace qm::ui {

enum class TextVariant { hero, display, title, heading, body, label, caption, mono };
enum class TextWeight { regular, medium, semibold, bold, black };

struct VariantStyle {
    qreal size;
    TextWeight weight;
    qreal letterSpacing;
    qreal lineHeight; // multiple of the font size
    bool mono;
};

constexpr VariantStyle variantStyle(TextVariant v)
{
    switch (v) {
    case TextVariant::hero: return {38, TextWeight::black, -1.4, 1.02, false};
    case TextVariant::display: return {30, TextWeight::black, -1, 1.05, false};
    case TextVariant::title: return {22, TextWeight::bold, -0.5, 1.15, false};
    case TextVariant::heading: return {18, TextWeight::semibold, -0.3, 1.25, false};
    case TextVariant::body: return {14, TextWeight::regular, 0, 1.45, false};
    case TextVariant::label: return {14, TextWeight::medium, 0, 1.35, false};
    case TextVariant::caption: return {11, TextWeight::regular, 0, 1.4, false};
    case TextVariant::mono: return {11, TextWeight::medium, 1.1, 1.4, true};
    }
    return {14, TextWeight::regular, 0, 1.45, false};
}

// CSS-style weights; `black` is 800 on purpose.
constexpr int cssWeight(TextWeight w)
{
    switch (w) {
    case TextWeight::regular: return 400;
    case TextWeight::medium: return 500;
    case TextWeight::semibold: return 600;
    case TextWeight::bold: return 700;
    case TextWeight::black: return 800;
    }
    return 400;
}

namespace metrics {

// Button
constexpr qreal buttonRadius = 8;
constexpr qreal buttonAuroraInnerRadius = 7;
constexpr qreal buttonGap = 8;
constexpr qreal buttonPressedScale = 0.98;
constexpr int buttonScaleMs = 90;
constexpr qreal disabledOpacity = 0.55;

// Card
constexpr qreal cardPadding = 20;
constexpr qreal cardDefaultRadius = 12;
constexpr int cardAnimMs = 120;

// Badge
constexpr qreal badgeFontSize = 11;
constexpr qreal badgeFontSizeLarge = 12;

// Tiles
constexpr qreal softTileSize = 38;
constexpr qreal tileRadiusFactor = 0.32;
constexpr qreal softTileIconFactor = 0.47;
constexpr qreal dotSize = 8;
constexpr qreal dotGlowBlur = 6;

// Page frame
constexpr qreal topBarHeight = 60;
constexpr qreal topBarInset = 20;
constexpr qreal pageGap = 16;
constexpr qreal pagePadLeft = 32;
constexpr qreal pagePadTop = 28;
constexpr qreal pagePadRight = 32;
constexpr qreal pagePadBottom = 48;
constexpr qreal pageMaxWidth = 1264;
constexpr qreal topBarTitleSize = 17;

// Field
constexpr qreal fieldMinHeight = 50;
constexpr qreal fieldRadius = 14;
constexpr qreal fieldSideInset = 12;
constexpr qreal fieldTextSize = 16;
constexpr qreal fieldTextVPad = 14;
constexpr qreal fieldGlowBlur = 12;
constexpr int fieldAnimMs = 150;
// Between the label and the box, and between the box and its error or note.
constexpr qreal fieldCaptionGap = 7;
constexpr qreal fieldIconSize = 18;
constexpr qreal fieldIconGap = 8;
// A many-line field's icon stands level with the first line, not in the middle.
constexpr qreal fieldMultiLineIconTop = 15;
constexpr qreal fieldRevealPadding = 6;

// Skeleton
constexpr int skeletonHalfPeriodMs = 750;

// Segmented
constexpr int segmentedAnimMs = 150;

// Toasts
constexpr int toastLifeMs = 3500;
constexpr int toastEntranceMs = 180;
constexpr int toastMax = 3;
constexpr qreal toastTop = 8;
constexpr qreal toastStep = 64;
constexpr qreal toastSide = 12;

// Organisation pill: [pad icon gap name (gap arrow) pad], the name elided down to
// `leastName`; between the `padY`s the taller of the 11 px text's line and the arrow.
struct OrgPillMetrics {
    int padX = 11;
    int padY = 7;
    int icon = 13;
    int gap = 6;
    int arrow = 14;
    int leastName = 24;
    int maxWidth = 180;
    qreal textLine = 11 * 1.4;
};
constexpr OrgPillMetrics orgPill;

// Sheets and dialogs
constexpr qreal sheetRadius = 24;
constexpr qreal sheetMaxHeightFactor = 0.85;
constexpr qreal dialogRadius = 24;
constexpr int dialogMargin = 20;       // kept free between a dialog's box and the window's edges
constexpr int dialogTitleMaxLines = 3; // a longer title is cut with an ellipsis

// Window width from which layouts go wide.
constexpr int wideBreakpoint = 900;

} // namespace metrics
} // namespace qm::ui
