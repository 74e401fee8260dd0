#pragma once
#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace qm::files {

enum class ModeRule {
    newFileOnly, // an existing file keeps its mode
    always,
};

// Replaces the file at `path` with `bytes` in one step: a reader (or a crash) sees the old
// content or the new, never a part. The bytes are flushed and checked before the switch: a
// small write sits in a buffer and fails only there (a full disk), and that failure must
// leave the old file in place. Gives the failure's text, none when the file was written.
[[nodiscard]] std::optional<QString> save(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode,
                                          ModeRule rule = ModeRule::newFileOnly);

// Owner-only read and write: the mode of every file that holds the user's data.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace qm::files
