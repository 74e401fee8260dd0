#pragma once
#include "desktop/updater.h"
#include "ui/layout/app_screen.h"

namespace qm {

// The desktop app's release history in the manifest's order (the first is the latest),
// each with its notes in the user's language; the latest one offers its installer.
class ReleasesScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit ReleasesScreen(QWidget *parent = nullptr);
};

namespace settings {
// The notes in that language, else English, else Turkish; none when there are none.
std::optional<QString> releaseNotesFor(const ReleaseNote &release, const QString &code);
} // namespace settings

} // namespace qm
