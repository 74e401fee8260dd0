#pragma once
#include "ui/layout/app_screen.h"
#include <QJsonObject>
#include <optional>

namespace qm {

namespace ui {
class Slot;
}

// The hub of everything that is not a site: the profile, the organisation with billing and
// members, the work pages, the web pages, sign-out and the version. It keeps no state; it
// follows the sign-in state.
class MoreScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit MoreScreen(QWidget *parent = nullptr);

private:
    void rebuild();
    ui::Slot *m_top;
};

namespace more {
// Up to two upper-cased initials of the name, else the e-mail address, else "?".
QString initialsOf(const std::optional<QJsonObject> &user);
} // namespace more

} // namespace qm
