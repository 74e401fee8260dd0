#pragma once
#include "core/tone.h"
#include "ui/language.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_box.h"
#include <QList>
#include <QTransform>
#include <optional>

namespace qm::ui {

class AppText;

// One line of display text at size 28, scaled down to fit the width it gets, never up.
class StatValue : public KitWidget {
    Q_OBJECT
public:
    StatValue(Text text, std::optional<Tone> tone, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
    QString accessibleText() const override { return m_text.str(); }
    // Where the glyphs are painted (by font metrics, after the shrinking), in own coordinates.
    QRectF paintedBounds() const;

protected:
    void paintEvent(QPaintEvent *) override;
    void languageChanged() override;

private:
    TextBox box() const;
    qreal scale(const TextBox &b) const;
    QTransform shrink(const TextBox &b) const;
    void fitHeight();
    Text m_text;
    std::optional<Tone> m_tone;
};

// A metric card: label, the value (shrunk to fit, never enlarged) with an optional trend
// line, and the change in percent (green when good) or a hint.
class StatTile : public GlassCard {
    Q_OBJECT
public:
    struct Options {
        Text label = {};
        Text value = {};
        std::optional<double> delta = {};
        std::optional<QList<double>> spark = {};
        std::optional<Tone> tone = {};
        bool invert = false;
        std::optional<Text> hint = {};
    };
    explicit StatTile(Options options, QWidget *parent = nullptr);

    // none without a delta; else falling is good when inverted, rising otherwise.
    std::optional<bool> goodChange() const;
    bool showsSpark() const;
    AppText *footer() const { return m_footer; }

protected:
    void languageChanged() override;

private:
    void syncFooter();
    Options m_opt;
    AppText *m_footer = nullptr;
};

} // namespace qm::ui
