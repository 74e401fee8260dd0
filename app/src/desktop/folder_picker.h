#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace qm::folder_picker {

// Asks the platform for one folder, opened in `start` (without one, the platform's own
// start: the home folder). None when the user cancelled or the picker failed (the failure
// is logged).
QCoro::Task<std::optional<QString>> pickFolder(QString title, QString confirmButtonText, std::optional<QString> start);

} // namespace qm::folder_picker
