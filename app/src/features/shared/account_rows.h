#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include "ui/icon.h"
#include "ui/language.h"
#include "core/theme.h"

class QWidget;

namespace qm::ui {
class AppListItem;
class ListGroup;
} // namespace qm::ui

// The rows the More tab and the settings hub (the desktop layout has no More tab) both show.
namespace qm::account_rows {

// A row that opens something: title, optional subtitle, an icon in a tile of `hue`.
ui::AppListItem *linkRow(ui::Text title, std::optional<ui::Text> subtitle, ui::Icon icon, Hue hue, std::function<void()> onTap);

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
