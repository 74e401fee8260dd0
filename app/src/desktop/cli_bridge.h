#pragma once
#include "core/api/cancel_handle.h"
#include <QByteArray>
#include <QCoro/QCoroAsyncGenerator>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <stdexcept>

namespace qm {

// A failure of the bridge itself: the service gave no key ("no key"), or the run's
// temporary folder or configuration could not be written.
class CliBridgeError : public std::runtime_error {
public:
    explicit CliBridgeError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

namespace cli_bridge {
// One line of the agent's stream-json output as an assistant event, or none. `steps`
// counts the step events so far; `hasResult` is set by a result line.
std::optional<QJsonObject> eventOf(const QByteArray &line, int &steps, bool &hasResult, const QString &label,
                                   const std::optional<QString> &projectDir);
} // namespace cli_bridge

// Runs the local Claude Code agent headless, once per request, and turns its stream-json
// output into assistant events: {"type": "step", "turn", "tools"}, {"type": "done",
// "text", "model", "turns", "stopReason"} or {"type": "error", "code": "cli", "message"}.
// The agent reaches the service's MCP server with a service key kept in secure storage
// per organisation and scope.
class CliBridge {
public:
    CliBridge() = delete;

    // Whether the agent can be found; remembered for the run until asked with refresh.
    static QCoro::Task<bool> claudeAvailable(bool refresh = false);

    // Stores "opus", "sonnet", "haiku" or "" (the agent's default) in "qm.claudeModel";
    // anything else stores "".
    static QCoro::Task<> setModel(QString model);
    // The stored choice; "" when absent or not one of the four.
    static QString model();

    // Ends the agent started last, if it still runs, among the runs started without a stop
    // handle. Its run then reports an error event (no result) and ends.
    static void stop();

    // One headless run. Nothing happens until the generator is first awaited. Without
    // `projectDir` the agent may use the service's tools only (assistant mode); with it,
    // it may read and edit files in that folder (code mode). `write` selects the key's
    // scopes and, in assistant mode, the rules of the prompt.
    //
    // A failed key request throws the REST layer's ApiError before any event; a reply
    // without a key and an unwritable temporary folder throw CliBridgeError. Every other
    // failure of the agent ends as one error event. At most one "done" or "error" event
    // comes, after the steps. Destroying the generator ends the run: its agent process is
    // ended and its temporary folder deleted.
    //
    // A run given `stopHandle` belongs to its caller alone: cancelling the handle ends its
    // agent (the run then reports the error of a run without a result), and stop() leaves
    // it running, so one screen's stop never ends another's run.
    static QCoro::AsyncGenerator<QJsonObject> runClaude(QString deviceName, QString language, QString orgId, QString prompt, bool write,
                                                        std::optional<QString> projectDir = std::nullopt,
                                                        std::optional<CancelHandle> stopHandle = std::nullopt);

    // "Turkish" for "tr", else "English": the answer language of the prompt.
    static QString languageName(const QString &code);

private:
    friend std::optional<QJsonObject> cli_bridge::eventOf(const QByteArray &line, int &steps, bool &hasResult, const QString &label,
                                                          const std::optional<QString> &projectDir);

    // The label of one tool call of the agent ("get_site · example.com", "Edit · src/a.ts").
    static QString _stepLabel(const QJsonObject &toolUse, const std::optional<QString> &projectDir);
    // The service key for the organisation and scope, from secure storage or newly issued.
    static QCoro::Task<QString> _key(QString orgId, bool write, QString deviceName);
    static std::optional<bool> &availableSlot();
};

} // namespace qm
