#pragma once
#include "desktop/ai_connect.h"
#include "ui/icon.h"
#include "ui/primitives/glass_card.h"
#include <functional>

namespace qm::ui {
class AppButton;
}

namespace qm::connect {

// One AI tool on the connect page: its icon, name and state, what connecting does, and
// the button that connects or disconnects it (or, when the tool is missing, a hint to
// install it).
class ClientCard : public ui::GlassCard {
    Q_OBJECT
public:
    struct Options {
        AiClientState state = {};
        ui::Icon icon = {};
        QString nameKey = {};
        QString descKey = {};
        bool busy = false;     // this tool's toggle runs
        bool disabled = false; // another tool's toggle runs
        std::function<void()> onToggle = {};
    };

    explicit ClientCard(Options options, QWidget *parent = nullptr);

    const AiClientState &state() const { return m_state; }
    // None for a tool that is not installed.
    ui::AppButton *button() const { return m_button; }

    static ui::Icon iconOf(AiClientId id);

    // A group named by its tool.
    QString accessibleText() const override;

private:
    AiClientState m_state;
    QString m_nameKey;
    ui::AppButton *m_button = nullptr;
};

} // namespace qm::connect
