#pragma once
#include <QString>
#include <optional>

namespace qm::version {

// Dotted version texts: the part before the first "-", split at "."; a piece that is not a
// decimal integer counts 0, and so does a missing position. Build metadata after "+" is not
// stripped on purpose ("3+4" is not an integer). -1, 0 or 1.
int compareVersions(const QString &a, const QString &b);

// True only when a non-empty minimum is given and `current` is below it.
bool isBelow(const QString &current, const std::optional<QString> &minimum);

} // namespace qm::version
