#pragma once
// Small readers of what a site screen shows, for the tests of this folder.
#include "screen_fixture.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include <QTest>

namespace qmtest {

inline const QString kViewer = QStringLiteral("viewer@quillmor.example");
inline const QString kViewerPassword = QStringLiteral("viewer-pass-2026");

// The demo organisation's first site.
inline const QString kSite = QStringLiteral("5e1a00000001");

// The titles of the shown list rows below `w`, in tree order.
inline QStringList rowTitles(const QWidget *w)
{
    settle();
    QStringList out;
    for (auto *row : w->findChildren<qm::ui::AppListItem *>())
        if (row->isVisibleTo(w->window()))
            out << row->titleText();
    return out;
}

inline bool waitForText(const QWidget *w, const QString &text, int ms = 5000)
{
    return spinUntil([&] { return showsText(w, text); }, ms);
}

} // namespace qmtest
