#pragma once

#include "standin/state.h"

namespace qm::standin::views {

QJsonObject user(const QJsonObject &account);
QJsonObject orgSummary(State &state, const QString &orgId, const QString &role);
QJsonArray orgsOf(State &state, const QString &accountId);
QJsonObject siteListItem(const QJsonObject &site);
QJsonObject pending(State &state, const QString &orgId);
int unread(State &state, const QString &orgId);
QJsonObject overview(State &state, const QString &orgId);
QJsonArray members(State &state, const QString &orgId);
Records contentOf(State &state, const QString &orgId); // every site's items, with "site" and "siteId"

// The task and to-do tab a status belongs to: "pending", "planned" or "done".
QString taskTab(const QString &status);
QString contentTab(const QString &status);

} // namespace qm::standin::views
