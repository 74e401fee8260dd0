/*
 * Supplies the kit's colours for the dark and light themes and for the moments in between. The two
 * fixed sets are built on first use and kept; a widget's palette comes from the darkness of its
 * theme host, which selects one set or blends both. A field added to the palette needs a value in
 * both builders and a line in the blend.
 */
#include "ui/kit_palette.h"
#include "core/theme.h"
#include <QWidget>

namespace qm::ui {

namespace {
using theme::argb;

using theme::mix;

KitPalette makeDark()
{
    const AppTheme &t = AppTheme::dark();
    KitPalette k;
    k.pageBg = argb(0xFF0B0E14);
    k.cardFill = argb(0xFF11151D);
    k.cardFillHover = argb(0xFF141924);
    k.cardBorder = argb(0xFF1D232E);
    k.cardBorderHover = argb(0xFF2B3442);
    k.fieldFill = argb(0x0DFFFFFF);
    k.cardShadow = argb(0x00101828);
    k.track = argb(0x14FFFFFF);
    k.segmentTrack = argb(0x0DFFFFFF);
    k.segmentSelectedFill = argb(0x24C8FF3D);
    k.segmentSelectedBorder = argb(0x66C8FF3D);
    k.segmentSelectedText = t.accent;
    k.segmentSelectedCount = t.accent;
    k.auroraButtonFill = argb(0xFF0D1430);
    k.rowPressed = argb(0x0DFFFFFF);
    k.pillFill = argb(0x0DFFFFFF);
    k.badgeFillAlpha = 0.12;
    return k;
}

KitPalette makeLight()
{
    const AppTheme &t = AppTheme::light();
    KitPalette k;
    k.pageBg = argb(0xFFF6F7F9);
    k.cardFill = argb(0xFFFFFFFF);
    k.cardFillHover = argb(0xFFFCFCFD);
    k.cardBorder = argb(0xFFE4E7EC);
    k.cardBorderHover = argb(0xFFCDD2DA);
    k.fieldFill = argb(0xFFFFFFFF);
    k.cardShadow = argb(0x0A101828);
    k.track = argb(0x140F1422);
    k.segmentTrack = argb(0x0D0F1422);
    k.segmentSelectedFill = argb(0xFFFFFFFF);
    k.segmentSelectedBorder = t.border;
    k.segmentSelectedText = t.text;
    k.segmentSelectedCount = t.primary;
    k.auroraButtonFill = argb(0xFFFFFFFF);
    k.rowPressed = argb(0x0A0F1422);
    k.pillFill = argb(0xFFFFFFFF);
    k.badgeFillAlpha = 0.10;
    return k;
}
} // namespace

const KitPalette &KitPalette::dark()
{
    // Built on the first call rather than at program start, so AppTheme::dark() is not needed
    // during static initialisation.
    static const KitPalette k = makeDark();
    return k;
}

const KitPalette &KitPalette::light()
{
    static const KitPalette k = makeLight();
    return k;
}

KitPalette KitPalette::lerp(const KitPalette &a, const KitPalette &b, qreal t)
{
    // At or beyond either end the set is returned unchanged, so t is never extrapolated and the
    // ends carry no rounding from mixing.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    KitPalette r;
// A colour left out of this list would keep its default value during a blend, yet look right at
// both ends.
#define QM_MIX(f) r.f = mix(a.f, b.f, t)
    QM_MIX(pageBg);
    QM_MIX(cardFill);
    QM_MIX(cardFillHover);
    QM_MIX(cardBorder);
    QM_MIX(cardBorderHover);
    QM_MIX(fieldFill);
    QM_MIX(cardShadow);
    QM_MIX(track);
    QM_MIX(segmentTrack);
    QM_MIX(segmentSelectedFill);
    QM_MIX(segmentSelectedBorder);
    QM_MIX(segmentSelectedText);
    QM_MIX(segmentSelectedCount);
    QM_MIX(auroraButtonFill);
    QM_MIX(rowPressed);
    QM_MIX(pillFill);
#undef QM_MIX
    // A plain number, so it is interpolated directly: from light 0.10 to dark 0.12, t = 0.5 gives
    // 0.11.
    r.badgeFillAlpha = a.badgeFillAlpha + (b.badgeFillAlpha - a.badgeFillAlpha) * t;
    return r;
}

KitPalette KitPalette::of(const QWidget *context)
{
    const ThemeHost *host = ThemeHost::of(context);
    // Without a theme host the widget gets the dark set.
    const qreal d = host ? host->darkness() : 1.0;
    if (d >= 1)
        return dark();
    if (d <= 0)
        return light();
    // Light comes first because d measures darkness: 0.25 is a quarter of the way from light to
    // dark. The result is a copy for that moment, so callers need to ask again as the darkness
    // changes.
    return lerp(light(), dark(), d);
}

} // namespace qm::ui
