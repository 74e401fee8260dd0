#pragma once
#include "core/api/models_view.h"
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// Views of the overview page and the notifications.
namespace qm {

// An issue code summed over the organisation's sites.
class TopIssue : public models::View {
public:
    using View::View;
    QString title() const;
    QString severity() const;
    qint64 count() const;
    qint64 sites() const;
};

class AttentionItem : public models::View {
public:
    using View::View;
    QString title() const;
    QString severity() const;
    QString createdAt() const;
    std::optional<QString> href() const;
    std::optional<QString> body() const;
};

class TrafficSummary : public models::View {
public:
    using View::View;
    qint64 clicks() const;
    // A percentage change.
    std::optional<double> clicksDelta() const;
    QList<double> sparks() const;
};

class Overview : public models::View {
public:
    using View::View;
    qint64 sites() const;
    std::optional<double> avgHealth() const;
    qint64 affectedPages() const;
    QMap<QString, qint64> issueTotals() const;
    qint64 leadsNew7d() const;
    qint64 monitorsTotal() const;
    qint64 monitorsDown() const;
    std::optional<TrafficSummary> traffic() const;
    QList<TopIssue> topIssues() const;
    QList<AttentionItem> attention() const;
};

class Notif : public models::View {
public:
    using View::View;
    QString id() const;
    QString event() const;
    QString title() const;
    std::optional<QString> body() const;
    std::optional<QString> href() const;
    std::optional<QString> readAt() const;
    // True exactly when "readAt" is absent or null; any value, "" too, means read.
    bool unread() const;
};

class NotificationsResult : public models::View {
public:
    using View::View;
    QList<Notif> items() const;
};

} // namespace qm
