#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include <QString>

class QPainter;

namespace qm::ui {

// A Material Icons glyph: by ligature name ("check_circle") or by code point, filled or
// outlined. An empty icon draws nothing.
struct Icon {
    QString name;
    char32_t codePoint = 0;
    bool outlined = false;

    Icon() = default;
    Icon(const char *ligature, bool outlinedSet = false) : name(QString::fromLatin1(ligature)), outlined(outlinedSet) {}
    Icon(QString ligature, bool outlinedSet = false) : name(std::move(ligature)), outlined(outlinedSet) {}
    static Icon fromCodePoint(char32_t cp, bool outlinedSet = false)
    {
        Icon i;
        i.codePoint = cp;
        i.outlined = outlinedSet;
        return i;
    }
    static Icon outline(const char *ligature) { return Icon(ligature, true); }

    bool isNull() const { return name.isEmpty() && codePoint == 0; }
    bool operator==(const Icon &) const = default;
};

// Paints the glyph at `size` px centred in `box`.
void paintIcon(QPainter *p, const QRectF &box, const Icon &icon, qreal size, const QColor &color);
// Whether the icon font has a glyph for the icon (the ligature resolves to one glyph).
bool iconResolves(const Icon &icon);

// A widget that shows one icon, size × size.
class IconView : public KitWidget {
    Q_OBJECT
public:
    explicit IconView(Icon icon, qreal size, ColorRef color = &AppTheme::textMuted, QWidget *parent = nullptr);

    void setIcon(const Icon &icon);
    void setColor(ColorRef color);
    void setIconSize(qreal size);
    const Icon &icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Icon m_icon;
    qreal m_size;
    ColorRef m_color;
};

} // namespace qm::ui
