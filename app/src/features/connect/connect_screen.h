#pragma once
#include "desktop/ai_connect.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QList>
#include <optional>

namespace qm {

namespace ui {
class Slot;
}

// The page that connects the service's MCP server to the AI tools on this computer:
// one card per tool with its state and one button to connect or disconnect it. Only one
// tool changes at a time; every change ends with a new scan, so the cards show what the
// files really hold afterwards.
class ConnectScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit ConnectScreen(QWidget *parent = nullptr);

    // None until the first scan of the run has ended.
    const std::optional<QList<AiClientState>> &states() const { return m_states; }
    std::optional<AiClientId> busyTool() const { return m_busy; }

    // Scans the tools and shows the result (also the page's refresh).
    QCoro::Task<> scan();
    // Connects the tool, or disconnects it when it is connected; tells the outcome in a
    // toast. Goes on when the page closes meanwhile, without touching it.
    QCoro::Task<> toggle(AiClientState state);

    // The tool's shown name.
    static QString nameOf(AiClientId id);

Q_SIGNALS:
    // After every change of what the cards show.
    void shown();

private:
    void render();

    std::optional<QList<AiClientState>> m_states;
    std::optional<AiClientId> m_busy;
    ui::Slot *m_cards;
};

} // namespace qm
