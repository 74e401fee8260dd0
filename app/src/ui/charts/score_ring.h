#pragma once
#include "core/tone.h"
#include "ui/kit_widget.h"
#include "ui/language.h"
#include <optional>

namespace qm::ui {

class GlowLayer;

// The circular score gauge: track, a glow on the full circle and a sweep-gradient arc
// for the score; the number (rounded, not clamped) and an optional label in the middle.
class ScoreRing : public KitWidget {
    Q_OBJECT
public:
    ScoreRing(std::optional<double> score, qreal size, qreal stroke, std::optional<Text> label = {}, QWidget *parent = nullptr);

    void setScore(std::optional<double> score);
    std::optional<double> score() const { return m_score; }
    Tone tone() const;
    QColor toneColor() const;
    QColor secondColor() const;
    // The fraction of the circle the arc covers.
    qreal value() const;
    QString numberText() const;
    qreal numberSize() const { return m_size >= 80 ? 30 : 20; }

    QSize sizeHint() const override;

    QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
    QString accessibleText() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void themeChanged() override;
    void languageChanged() override;

private:
    void updateGlow();

    std::optional<double> m_score;
    qreal m_size;
    qreal m_stroke;
    std::optional<Text> m_label;
    GlowLayer *m_glow = nullptr;
};

} // namespace qm::ui
