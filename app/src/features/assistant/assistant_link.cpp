/*
 * Lets other features follow and drive the assistant chat without its state type: the state is
 * reduced to a Progress value, and requests go to the controller held by the app container. Pushed
 * and polled values pass through the same conversion, so they agree.
 */
#include "features/shared/assistant_link.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/assistant/assistant_controller.h"

namespace qm::assistant_link {

namespace {

Progress _assistantProgress(const AssistantState &state)
{
    Progress out{.busy = state.busy, .steps = state.steps, .last = std::nullopt, .claudeAvailable = state.claudeAvailable};
    // Only a message at the very end counts. While the list ends with another role, last stays
    // empty, so an older answer is not taken for the current one.
    if (!state.messages.isEmpty() && state.messages.last().role == QLatin1String("assistant")) {
        const AsMsg &m = state.messages.last();
        out.last = Answer{.content = m.content, .meta = m.meta, .error = m.error};
    }
    return out;
}

AssistantController &_assistantController() { return providers::appContainer->notifier(assistant_controller::assistantProvider); }

} // namespace

void follow(state::Watcher &watcher, std::function<void(const Progress &)> onChange)
{
    watcher.watch(assistant_controller::assistantProvider, [onChange](const state::AsyncValue<AssistantState> &v) {
        if (v.hasValue())
            onChange(_assistantProgress(v.value()));
    });
}

Progress progress()
{
    return _assistantProgress(providers::appContainer->read(assistant_controller::assistantProvider).valueOr(AssistantState{}));
}

QCoro::Task<> loadConfig() { return _assistantController().loadConfig(); }

void useClaude() { _assistantController().setEngine(QStringLiteral("claude")); }

void send(const QString &text) { _assistantController().send(text); }

} // namespace qm::assistant_link
