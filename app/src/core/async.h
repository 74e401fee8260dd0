#pragma once
#include <QCoro/QCoroTask>
#include <QString>

namespace qm::async {

// Starts work nobody awaits. A failure is caught and logged as "[area] …" (in the category
// "qm.<area>") instead of vanishing with the task.
void detach(QCoro::Task<> task, QString area);

} // namespace qm::async
