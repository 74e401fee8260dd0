#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

// What the assistant reads from the service besides its stream (POST "assistant", in stream.*).
namespace qm::api {

// GET "assistant": the models and commands on offer.
QCoro::Task<QJsonObject> assistantConfig();
// GET "assistant?expand=…&site=…&language=…": what a command map {"name", "args": {"site",
// "language"}} stands for, as {"text"}, for the local agent.
QCoro::Task<QJsonObject> expandCommand(const QJsonObject &command);
// The path expandCommand asks for, every value percent-encoded.
QString expansionPath(const QJsonObject &command);

} // namespace qm::api
