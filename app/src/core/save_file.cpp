#include "core/save_file.h"
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

namespace qm::files {

std::optional<QString> save(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode, ModeRule rule)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Set on the new content before it takes the file's place, so it is never readable wider.
    if ((rule == ModeRule::always || !existed) && !file.setPermissions(mode))
        return file.errorString();
    // commit() reports success even after a failed flush, so the error is checked here; an
    // uncommitted file is discarded and the old one stays.
    errno = 0;
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        // A short write leaves Qt without a reason; the system's is still in errno.
        return errno != 0 ? qt_error_string(errno) : file.errorString();
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace qm::files
