#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

// The module's side of the secure-storage channel. Failures are engine::ChannelError:
// code "unavailable" when the backend is missing or locked, "failed" otherwise.
// A missing entry is not a failure.
namespace qm::secure_storage {

inline constexpr const char *kChannel = "quillmor/secure_storage";

// The stored text, or none when there is no entry.
QCoro::Task<std::optional<QString>> read(QString key);
QCoro::Task<> write(QString key, QString value);
// A missing entry is fine.
QCoro::Task<> remove(QString key);
QCoro::Task<bool> containsKey(QString key);

} // namespace qm::secure_storage
