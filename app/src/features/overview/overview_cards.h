#pragma once
#include <QJsonObject>
#include <QList>

class QWidget;

namespace qm {
class AttentionItem;
class Overview;
class TopIssue;
} // namespace qm

// The blocks of the overview page; each leads on to the screen with the detail.
namespace qm::overview {

// Average health, site count, issue counts and affected pages; opens "/sites".
QWidget *healthCard(const Overview &overview);
// Pending approvals, monitors down, clicks of 7 days and new leads.
QWidget *statTiles(const Overview &overview);
// Shown only with pending items; opens "/todo".
QWidget *pendingCard(const QJsonObject &pending);
// One attention entry; opens its link's route, else "/notifications".
QWidget *attentionCard(const AttentionItem &item);
QWidget *topIssuesCard(const QList<TopIssue> &issues);
// One of the first sites; opens the site's page.
QWidget *siteRow(const QJsonObject &site);

} // namespace qm::overview
