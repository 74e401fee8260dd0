/*
 * Gives typed access to the overview document, its nested lists and the notifications. Overview is
 * the entry point for its page: its getters read single figures from m_o or wrap nested objects as
 * TrafficSummary, TopIssue and AttentionItem views. Keys common to several views go through the
 * shared getters, so they are read alike everywhere. Nothing is cached, so a list is built anew on
 * each call.
 */
#include "core/api/models_overview.h"
#include "core/api/models.h"
#include "core/api/models_shared.h"

namespace qm {

using namespace models;

QString TopIssue::title() const { return shared::title(m_o); }
QString TopIssue::severity() const { return shared::severity(m_o); }
qint64 TopIssue::count() const { return ji(m_o, QStringLiteral("count")); }
qint64 TopIssue::sites() const { return ji(m_o, QStringLiteral("sites")); }

QString AttentionItem::title() const { return shared::title(m_o); }
QString AttentionItem::severity() const { return shared::severity(m_o); }
QString AttentionItem::createdAt() const { return shared::createdAt(m_o); }
std::optional<QString> AttentionItem::href() const { return shared::href(m_o); }
std::optional<QString> AttentionItem::body() const { return shared::body(m_o); }

qint64 TrafficSummary::clicks() const { return ji(m_o, QStringLiteral("clicks")); }
// Optional so that a missing change stays apart from a change of 0.
std::optional<double> TrafficSummary::clicksDelta() const { return jd(m_o, QStringLiteral("clicksDelta")); }
QList<double> TrafficSummary::sparks() const { return jln(m_o, QStringLiteral("sparks")); }

qint64 Overview::sites() const { return ji(m_o, QStringLiteral("sites")); }
std::optional<double> Overview::avgHealth() const { return jn(m_o, QStringLiteral("avgHealth")); }
qint64 Overview::affectedPages() const { return ji(m_o, QStringLiteral("affectedPages")); }
QMap<QString, qint64> Overview::issueTotals() const { return shared::issueTotals(m_o); }
qint64 Overview::leadsNew7d() const { return ji(m_o, QStringLiteral("leadsNew7d")); }
// Goes through the nested "monitors" object; a missing object and a total of 0 both give 0.
qint64 Overview::monitorsTotal() const { return ji(jmo(m_o, QStringLiteral("monitors")), QStringLiteral("total")); }
qint64 Overview::monitorsDown() const { return ji(jmo(m_o, QStringLiteral("monitors")), QStringLiteral("down")); }
std::optional<TrafficSummary> Overview::traffic() const
{
    // Uses jm and not jmo so that missing traffic can be told from traffic without figures. An
    // absent or null "traffic" gives none, while {} gives a summary whose clicks() is 0.
    const auto o = jm(m_o, QStringLiteral("traffic"));
    if (!o)
        return std::nullopt;
    return TrafficSummary(*o);
}
QList<TopIssue> Overview::topIssues() const { return wrapAll<TopIssue>(jl(m_o, QStringLiteral("topIssues"))); }
QList<AttentionItem> Overview::attention() const { return wrapAll<AttentionItem>(jl(m_o, QStringLiteral("attention"))); }

QString Notif::id() const { return shared::id(m_o); }
QString Notif::event() const { return js(m_o, QStringLiteral("event")); }
QString Notif::title() const { return shared::title(m_o); }
std::optional<QString> Notif::body() const { return shared::body(m_o); }
std::optional<QString> Notif::href() const { return shared::href(m_o); }
std::optional<QString> Notif::readAt() const { return jsn(m_o, QStringLiteral("readAt")); }
// Derived from readAt() alone; an "unread" key in the document would not be looked at.
bool Notif::unread() const { return !readAt().has_value(); }

QList<Notif> NotificationsResult::items() const { return wrapAll<Notif>(jl(m_o, QStringLiteral("items"))); }

} // namespace qm
