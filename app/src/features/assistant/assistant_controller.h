#pragma once
#include "core/api/cancel_handle.h"
#include "core/state/notifier.h"
#include "features/assistant/assistant_state.h"
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <optional>

namespace qm {

// The assistant chat of the current organisation, run on the service's streamed engine
// ("server") or on the local Claude Code agent ("claude"). The chat is kept per
// organisation in "qm.assistant." + its id. A turn never fails towards its caller: every
// failure ends as an error message in the chat.
class AssistantController : public QObject, public state::Notifier<AssistantState> {
    Q_OBJECT
public:
    AssistantController() = default;

    // Whether Claude Code is here (the engine falls back to "server" when it is not), and
    // the service's configuration once per organisation. Never fails.
    QCoro::Task<> loadConfig();
    // Starts a turn with the trimmed text; returns at once. Ignored when the text is blank
    // or a turn is running.
    void send(const QString &text);
    // Starts a turn that runs a ready-made command; ignored while a turn is running.
    void command(const QString &name);
    // Stops the running turn; what the turn sends after that is dropped.
    void stop();
    void clear();
    // Chooses the site for commands ("" for all); not stored.
    AssistantState setSite(const QString &id);
    void setModel(const QString &id);
    void setEngine(const QString &engine);
    // The Claude Code model: "", "opus", "sonnet" or "haiku".
    QCoro::Task<> setClaudeModel(QString model);

    // How many messages the stored chat keeps.
    static constexpr int kStored = 40;

protected:
    AssistantState build(state::Ref &ref) override;

private:
    // The preference key of the current organisation's chat.
    QString _key() const;
    QCoro::Task<> _run(QList<AsMsg> history, QList<AsMsg> messages, std::optional<QJsonObject> command);
    QCoro::AsyncGenerator<QJsonObject> _local(QList<AsMsg> history, std::optional<QJsonObject> command);
    void _persist();
    static QString _toolLabel(const QString &name);

    QString _org;
    std::optional<CancelHandle> _handle;
    // Goes up with every build and disposal: a run or a load that started under an earlier
    // build (another organisation) leaves the current chat alone.
    quint64 m_build = 0;
};

namespace assistant_controller {
// One controller for the whole app; rebuilt (same instance) on every organisation change.
extern const state::NotifierProvider<AssistantController> assistantProvider;
} // namespace assistant_controller

} // namespace qm
