#pragma once
#include "core/theme.h"
#include "ui/layout/app_screen.h"
#include <QPointer>

namespace qm {

namespace ui {
class Slot;
}

// The settings page: the account rows, push, language and theme, the app's version and
// update state with the release notes, and account deletion. It sends nothing itself;
// it redraws when the user, the theme mode, the language or the update check changes.
class SettingsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsScreen(QWidget *parent = nullptr);

    // The update check runs again and the release history is fetched anew when next shown.
    void checkForUpdate();

private:
    void rebuild();

    ui::Slot *m_body;
};

namespace settings {
// The theme row's cycle: dark → light → system → dark.
AppThemeMode nextThemeMode(AppThemeMode mode);
} // namespace settings

} // namespace qm
