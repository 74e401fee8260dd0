#pragma once
#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace qm::ui {
class AppListItem;
class ListGroup;
} // namespace qm::ui

// The rows the More tab and the settings hub (the desktop layout has no More tab) both show.
namespace qm::account_rows {

// The fixed addresses of the service's own pages.
QString supportAddress();
QString docsUrl();
QString servicePage(const QString &path);
// Asks, then signs out; the router leaves the signed-in pages by itself.
QCoro::Task<> confirmSignOut(QWidget *context);
// The sign-out row (danger styling, no chevron) that runs confirmSignOut from its page.
ui::AppListItem *signOutRow(QWidget *page);
// The web dashboard, help and support; the legal pages.
ui::ListGroup *webGroup();
ui::ListGroup *legalGroup();

} // namespace qm::account_rows
