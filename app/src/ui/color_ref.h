#pragma once
#include "core/theme.h"
#include <QColor>
#include <functional>

namespace qm::ui {

// Kit code reaches the theme's alpha helper under the kit's namespace too.
using qm::ColorAlpha;

// A colour that follows the theme: a fixed colour, a field of AppTheme, or a function of
// the current set. Resolved at paint time, so a theme switch repaints in the new colours.
class ColorRef {
public:
    ColorRef() = default;
    ColorRef(const QColor &color) : m_fixed(color) {}
    ColorRef(Qt::GlobalColor color) : m_fixed(color) {}
    ColorRef(QColor AppTheme::*field) : m_field(field) {}
    ColorRef(std::function<QColor(const AppTheme &)> fn) : m_fn(std::move(fn)) {}

    bool isSet() const { return m_field || m_fn || m_fixed.isValid(); }
    QColor resolve(const AppTheme &t) const
    {
        if (m_field)
            return t.*m_field;
        if (m_fn)
            return m_fn(t);
        return m_fixed;
    }
    QColor resolveOr(const AppTheme &t, const QColor &fallback) const { return isSet() ? resolve(t) : fallback; }

private:
    QColor m_fixed;
    QColor AppTheme::*m_field = nullptr;
    std::function<QColor(const AppTheme &)> m_fn;
};

} // namespace qm::ui
