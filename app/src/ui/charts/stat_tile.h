#pragma once
#include "core/tone.h"
#include "ui/language.h"
#include "ui/primitives/glass_card.h"
#include <QList>
#include <optional>

namespace qm::ui {

class AppText;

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
