/*
 * Maps each tone to one colour field of the theme; info and cyan share the cyan field, and a value
 * outside the enumeration gets the muted text colour.
 */
#include "core/tone.h"
#include "core/theme.h"

namespace qm {

QColor toneColor(const AppTheme &t, Tone tone)
{
    switch (tone) {
    case Tone::brand: return t.primary;
    case Tone::accent: return t.accent;
    case Tone::success: return t.success;
    case Tone::warning: return t.warning;
    case Tone::serious: return t.orange;
    case Tone::danger: return t.danger;
    case Tone::info: return t.cyan;
    case Tone::neutral: return t.textMuted;
    case Tone::cyan: return t.cyan;
    case Tone::violet: return t.violet;
    case Tone::magenta: return t.magenta;
    }
    return t.textMuted;
}

} // namespace qm
