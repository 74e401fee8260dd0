#pragma once
#include "core/api/models_view.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Views of accounts, organisations and settings documents.
namespace qm {

class MeUser : public models::View {
public:
    using View::View;
    QString email() const;
    std::optional<QString> name() const;
    // The name when it has at least one character, else the e-mail address.
    QString displayName() const;
    std::optional<QString> image() const;
    bool emailVerified() const;
    bool hasPassword() const;
};

class OrgSummary : public models::View {
public:
    using View::View;
    QString id() const;
    QString name() const;
    QString plan() const;
    QString role() const;
};

// The reply of sign-in, registration and the other session calls.
class SessionResult : public models::View {
public:
    using View::View;
    QString accessToken() const;
    QString refreshToken() const;
    MeUser user() const;
    OrgSummary org() const;
    QList<OrgSummary> orgs() const;
};

// Counts of items that wait for the user's approval.
class Pending : public models::View {
public:
    using View::View;
    qint64 total() const;
    qint64 workspace() const;
    qint64 content() const;
    qint64 social() const;
};

class Me : public models::View {
public:
    using View::View;
    qint64 unread() const;
    Pending pending() const;
};

class Member : public models::View {
public:
    using View::View;
    QString joinedAt() const;
};

class SessionDto : public models::View {
public:
    using View::View;
    std::optional<QString> deviceName() const;
    QString platform() const;
    bool current() const;
    std::optional<QString> ip() const;
    std::optional<QString> appVersion() const;
    QString lastUsedAt() const;
};

class DeviceDto : public models::View {
public:
    using View::View;
    std::optional<QString> sessionId() const;
};

class PushPrefs : public models::View {
public:
    using View::View;
    // Enabled unless the value is the boolean false.
    bool enabled() const;
    QStringList events() const;
    std::optional<QString> quietFrom() const;
    std::optional<QString> quietTo() const;
};

class PushPrefsResult : public models::View {
public:
    using View::View;
    PushPrefs prefs() const;
};

class DeletePreview : public models::View {
public:
    using View::View;
    qint64 graceDays() const;
    QList<QJsonObject> soleOwnerOrgs() const;
};

class Billing : public models::View {
public:
    using View::View;
    QList<QJsonObject> rows() const;
    QJsonObject features() const;
    std::optional<QString> period() const;
    std::optional<QString> expiresAt() const;
    bool expired() const;
};

// The remote configuration document; every value sits one level down.
class MobileConfig : public models::View {
public:
    using View::View;
    bool maintenance() const;
    QString maintenanceMessage() const;
    QString supportEmail() const;
    std::optional<QString> minVersion() const;
    std::optional<QString> storeUrl() const;
};

} // namespace qm
