#pragma once
// Small readers of what a site screen shows, for the tests of this folder.
#include "screen_fixture.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include <QTest>

namespace qmtest {

inline const QString kEmail = QStringLiteral("demo@quillmor.example");
inline const QString kPassword = QStringLiteral("demo-pass-2026");
inline const QString kViewer = QStringLiteral("viewer@quillmor.example");
inline const QString kViewerPassword = QStringLiteral("viewer-pass-2026");

inline qm::ui::AppButton *buttonLabelled(const QWidget *w, const QString &label)
{
    settle();
    for (auto *b : w->findChildren<qm::ui::AppButton *>())
        if (b->label() == label && b->isVisibleTo(w->window()))
            return b;
    return nullptr;
}

inline QStringList badgeTexts(const QWidget *w)
{
    settle();
    QStringList out;
    for (auto *b : w->findChildren<qm::ui::AppBadge *>())
        if (b->isVisibleTo(w->window()))
            out << b->shownText();
    return out;
}

inline bool shows(const QWidget *w, const QString &text) { return textsIn(w).contains(text); }

inline bool waitForText(const QWidget *w, const QString &text, int ms = 5000)
{
    return spinUntil([&] { return shows(w, text); }, ms);
}

} // namespace qmtest
