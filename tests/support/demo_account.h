#pragma once
#include <QString>

namespace qmtest {

// The stand-in's demo account (a writer of both organisations).
inline const QString kEmail = QStringLiteral("demo@quillmor.example");
inline const QString kPassword = QStringLiteral("demo-pass-2026");

} // namespace qmtest
