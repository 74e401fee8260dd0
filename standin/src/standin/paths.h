#pragma once

#include <QString>

namespace qm::standin::paths {

inline const QString apiBase = QStringLiteral("/api/mobile/v1/");
inline const QString controlBase = QStringLiteral("/__standin/");
inline const QString downloadsBase = QStringLiteral("/downloads/");

// A path as tests write it: "sites" lies below the REST base, "/downloads/…" is taken from the origin.
inline QString absolute(const QString &path) { return path.startsWith(QLatin1Char('/')) ? path : apiBase + path; }

} // namespace qm::standin::paths
