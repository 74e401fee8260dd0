#pragma once
#include "ui/layout/app_screen.h"
#include <QJsonObject>
#include <optional>

namespace qm {

namespace screens {
class Slot;
}
namespace ui {
class AppListItem;
class ListGroup;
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
    screens::Slot *m_top;
};

namespace more {
// Up to two upper-cased initials of the name, else the e-mail address, else "?".
QString initialsOf(const std::optional<QJsonObject> &user);
// The fixed addresses of the service's own pages.
QString supportAddress();
QString docsUrl();
QString servicePage(const QString &path);
// Asks, then signs out; the router leaves the signed-in pages by itself.
QCoro::Task<> confirmSignOut(QWidget *context);
// The sign-out row (danger styling, no chevron) that runs confirmSignOut from its page.
ui::AppListItem *signOutRow(QWidget *page);
// The web dashboard, help and support, and the legal pages: on the More tab, and in the
// settings hub for the desktop layout, which has no More tab.
ui::ListGroup *webGroup();
ui::ListGroup *legalGroup();
} // namespace more

} // namespace qm
