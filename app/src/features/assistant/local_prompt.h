#pragma once
#include "features/assistant/assistant_state.h"
#include <QList>
#include <QString>

// What the local agent is asked: it keeps no conversation of its own, so the earlier
// messages are framed into its one prompt.
namespace qm::local_prompt {

// How many earlier messages the agent sees at most.
inline constexpr int kEarlier = 12;

// The prompt from the chat before the turn (error messages are left out) and the command's
// expansion (empty for a typed message, whose text is then the chat's last message).
QString frame(const QList<AsMsg> &history, const QString &expansion);

} // namespace qm::local_prompt
