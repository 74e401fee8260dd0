#pragma once
#include "features/assistant/assistant_state.h"
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <exception>

// The assistant events, as the service's stream and the local agent bridge send them:
// {"type": "step", "tools": [...]}, {"type": "done", "text", "model", "turns",
// "stopReason"} and {"type": "error", "code", "message"}. Other fields and types are
// ignored; a field of the wrong kind counts as absent.
namespace qm::assistant_events {

// "type" when it is a text, else "".
QString typeOf(const QJsonObject &event);
// The text form of each element of "tools"; none when it is not a list.
QStringList toolsOf(const QJsonObject &event);
// The answer of a "done" event: its text ("…" when empty) and the meta line.
AsMsg answerOf(const QJsonObject &done);
// The error message of an "error" event, by its code.
AsMsg errorOf(const QJsonObject &error);
// The error message of a failed event source.
AsMsg failureOf(const std::exception_ptr &failure);
// The message when a source ends without an answer.
AsMsg endedWithoutAnswer();

} // namespace qm::assistant_events
