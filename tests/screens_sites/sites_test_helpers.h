#pragma once
// Small readers of what a site screen shows, for the tests of this folder.
#include "screen_fixture.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include <QTest>

namespace qmtest {

inline const QString kViewer = QStringLiteral("viewer@quillmor.example");
inline const QString kViewerPassword = QStringLiteral("viewer-pass-2026");

inline bool waitForText(const QWidget *w, const QString &text, int ms = 5000)
{
    return spinUntil([&] { return showsText(w, text); }, ms);
}

} // namespace qmtest
