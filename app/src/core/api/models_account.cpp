/*
 * Gives typed access to account, session, billing and configuration documents. The getters read
 * the view's JSON object m_o afresh on every call and store nothing, so they can be called in any
 * order. The key and the reader from models.h decide the result: plain types fall back to a
 * default, while optionals keep a missing value apart from an empty one. Nested documents come
 * back as further views, so a missing one becomes a view of {} whose getters give their defaults.
 */
#include "core/api/models_account.h"
#include "core/api/models.h"
#include "core/api/models_shared.h"

namespace qm {

using namespace models;

QString MeUser::email() const { return js(m_o, QStringLiteral("email")); }
std::optional<QString> MeUser::name() const { return jsn(m_o, QStringLiteral("name")); }
// Both tests are needed: name() is empty for an absent or null key, but a stored "" is still a
// value. A name of "" therefore falls through to email(), while a name of one space is returned as
// it is, since nothing is trimmed. With neither key present the result is "".
QString MeUser::displayName() const
{
    const auto n = name();
    return n && !n->isEmpty() ? *n : email();
}
std::optional<QString> MeUser::image() const { return jsn(m_o, QStringLiteral("image")); }
bool MeUser::emailVerified() const { return jb(m_o, QStringLiteral("emailVerified")); }
bool MeUser::hasPassword() const { return jb(m_o, QStringLiteral("hasPassword")); }

QString OrgSummary::id() const { return shared::id(m_o); }
QString OrgSummary::name() const { return shared::name(m_o); }
QString OrgSummary::plan() const { return js(m_o, QStringLiteral("plan")); }
QString OrgSummary::role() const { return js(m_o, QStringLiteral("role")); }

QString SessionResult::accessToken() const { return js(m_o, QStringLiteral("accessToken")); }
QString SessionResult::refreshToken() const { return js(m_o, QStringLiteral("refreshToken")); }
// Does not report a missing "user": the result is then a view of {}, whose email() is "".
MeUser SessionResult::user() const { return MeUser(jmo(m_o, QStringLiteral("user"))); }
OrgSummary SessionResult::org() const { return OrgSummary(jmo(m_o, QStringLiteral("org"))); }
// Gives an empty list when "orgs" is absent or is not an array.
QList<OrgSummary> SessionResult::orgs() const { return wrapAll<OrgSummary>(jl(m_o, QStringLiteral("orgs"))); }

// Read from its own key and not summed from the three counts below, so the figures agree only as
// far as the document does.
qint64 Pending::total() const { return ji(m_o, QStringLiteral("total")); }
qint64 Pending::workspace() const { return ji(m_o, QStringLiteral("workspace")); }
qint64 Pending::content() const { return ji(m_o, QStringLiteral("content")); }
qint64 Pending::social() const { return ji(m_o, QStringLiteral("social")); }

qint64 Me::unread() const { return ji(m_o, QStringLiteral("unread")); }
Pending Me::pending() const { return Pending(jmo(m_o, QStringLiteral("pending"))); }

QString Member::joinedAt() const { return js(m_o, QStringLiteral("joinedAt")); }

std::optional<QString> SessionDto::deviceName() const { return jsn(m_o, QStringLiteral("deviceName")); }
QString SessionDto::platform() const { return js(m_o, QStringLiteral("platform")); }
bool SessionDto::current() const { return jb(m_o, QStringLiteral("current")); }
std::optional<QString> SessionDto::ip() const { return jsn(m_o, QStringLiteral("ip")); }
std::optional<QString> SessionDto::appVersion() const { return jsn(m_o, QStringLiteral("appVersion")); }
QString SessionDto::lastUsedAt() const { return js(m_o, QStringLiteral("lastUsedAt")); }

std::optional<QString> DeviceDto::sessionId() const { return jsn(m_o, QStringLiteral("sessionId")); }

bool PushPrefs::enabled() const
{
    // Tests for the boolean itself because a missing key has to count as enabled. Only false turns
    // it off: an absent key, null, 0 and the text "false" are not booleans and give true.
    const QJsonValue v = m_o.value(QStringLiteral("enabled"));
    return !(v.isBool() && !v.toBool());
}
QStringList PushPrefs::events() const { return jls(m_o, QStringLiteral("events")); }
std::optional<QString> PushPrefs::quietFrom() const { return jsn(m_o, QStringLiteral("quietFrom")); }
std::optional<QString> PushPrefs::quietTo() const { return jsn(m_o, QStringLiteral("quietTo")); }

PushPrefs PushPrefsResult::prefs() const { return PushPrefs(jmo(m_o, QStringLiteral("prefs"))); }

qint64 DeletePreview::graceDays() const { return ji(m_o, QStringLiteral("graceDays")); }
QList<QJsonObject> DeletePreview::soleOwnerOrgs() const { return jl(m_o, QStringLiteral("soleOwnerOrgs")); }

QList<QJsonObject> Billing::rows() const { return jl(m_o, QStringLiteral("rows")); }
QJsonObject Billing::features() const { return jmo(m_o, QStringLiteral("features")); }
std::optional<QString> Billing::period() const { return jsn(m_o, QStringLiteral("period")); }
// Independent of expired(), which reads its own flag and does not compare this text with the
// clock.
std::optional<QString> Billing::expiresAt() const { return jsn(m_o, QStringLiteral("expiresAt")); }
bool Billing::expired() const { return jb(m_o, QStringLiteral("expired")); }

// Reads in two steps: jmo turns a missing or non-object "maintenance" into {}, and jb then finds
// no "enabled". A document with "maintenance": true thus reads as false, because the flag must sit
// inside the object.
bool MobileConfig::maintenance() const { return jb(jmo(m_o, QStringLiteral("maintenance")), QStringLiteral("enabled")); }
QString MobileConfig::maintenanceMessage() const { return js(jmo(m_o, QStringLiteral("maintenance")), QStringLiteral("message")); }
QString MobileConfig::supportEmail() const { return js(jmo(m_o, QStringLiteral("support")), QStringLiteral("email")); }
// Takes only the "windows" entry of the map; entries under other keys have no effect. The result
// is none if either the map or the entry is missing.
std::optional<QString> MobileConfig::minVersion() const { return jsn(jmo(m_o, QStringLiteral("minVersion")), QStringLiteral("windows")); }
std::optional<QString> MobileConfig::storeUrl() const { return jsn(jmo(m_o, QStringLiteral("storeUrls")), QStringLiteral("windows")); }

} // namespace qm
