#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qm::state {
class Watcher;
}

// What pages outside the assistant ask of its chat: follow a turn and start one. The
// assistant's folder defines these; other areas include only this header.
namespace qm::assistant_link {

// An answer of the assistant: Markdown, or plain text when it is an error.
struct Answer {
    QString content;
    std::optional<QString> meta;
    bool error = false;
};

// The chat as a page outside it sees it.
struct Progress {
    bool busy = false;          // a turn is running
    QStringList steps;          // tool labels of the running turn
    std::optional<Answer> last; // the last message, when it is the assistant's
    bool claudeAvailable = false;
};

// Calls `onChange` now and on every change of the chat (once it has a value), for as
// long as the watcher's widget lives.
void follow(state::Watcher &watcher, std::function<void(const Progress &)> onChange);
Progress progress();
// Whether Claude Code is here, and the service's configuration. Never fails.
QCoro::Task<> loadConfig();
// The next turns run on the local Claude Code agent.
void useClaude();
// Starts a turn with the text; ignored when it is blank or a turn is running.
void send(const QString &text);

} // namespace qm::assistant_link
