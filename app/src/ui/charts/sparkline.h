#pragma once
#include "ui/color_ref.h"
#include "ui/kit_widget.h"
#include <QList>
#include <optional>

namespace qm::ui {

class GlowLayer;

// A trend line over a shaded area; non-finite values are dropped, fewer than 2 points
// draw nothing but keep the box.
class Sparkline : public KitWidget {
    Q_OBJECT
public:
    Sparkline(QList<double> values, std::optional<qreal> width, qreal height, ColorRef color = {}, qreal stroke = 2,
              QWidget *parent = nullptr);

    void setValues(QList<double> values);
    const QList<double> &points() const { return m_points; }
    // The point positions for a canvas of this size.
    static QList<QPointF> layoutPoints(const QList<double> &points, QSizeF size);

    QSize sizeHint() const override;

    // A painted chart reads as an image with what it shows: the last value and the change.
    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override { notifyAccessibleText(); }

private:
    QList<double> m_points;
    std::optional<qreal> m_width;
    qreal m_height;
    ColorRef m_color;
    qreal m_stroke;
};

// A horizontal percentage bar with a glow under its fill.
class ProgressBar : public KitWidget {
    Q_OBJECT
public:
    ProgressBar(double value, ColorRef color, int max = 100, qreal height = 6, QWidget *parent = nullptr);
    void setValue(double value);
    // value / max × 100, capped at 100.
    qreal percent() const;
    QSize sizeHint() const override { return {100, int(m_height)}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void themeChanged() override;

private:
    void updateGlow();
    double m_value;
    ColorRef m_color;
    int m_max;
    qreal m_height;
    GlowLayer *m_glow = nullptr;
};

// A small bar chart, 56 px high: bars share the width with 2 px gaps and fade in from 0.4.
class Bars : public KitWidget {
    Q_OBJECT
public:
    explicit Bars(QList<double> values, ColorRef color = {}, qreal height = 56, QWidget *parent = nullptr);
    struct Bar {
        QRectF rect;
        qreal opacity;
        QColor color;
    };
    QList<Bar> bars(qreal width) const;
    QSize sizeHint() const override { return {120, int(m_height)}; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override { notifyAccessibleText(); }

private:
    QList<double> m_values;
    ColorRef m_color;
    qreal m_height;
};

} // namespace qm::ui
