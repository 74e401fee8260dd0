#pragma once

#include <QHash>
#include <QJsonObject>
#include <QString>

namespace qm::standin {

// A signed-in device: the refresh token and the organisation it last worked in.
struct SessionRecord {
    QString id;
    QString accountId;
    QString orgId;
    QString refreshToken;
    QJsonObject device; // {"platform", "name", "appVersion"} as sent at sign-in
    QString createdAt;
    QString lastUsedAt;
};

struct AccessRecord {
    QString sessionId;
    QString orgId;
};

// The opaque tokens the stand-in hands out. Access tokens can be expired all at once, while
// refresh tokens keep working, so that clients exercise their refresh path.
class TokenBook {
public:
    SessionRecord &open(const QString &accountId, const QString &orgId, const QJsonObject &device, const QString &now);
    QString issueAccess(const QString &sessionId, const QString &orgId);
    const AccessRecord *access(const QString &token) const;
    SessionRecord *session(const QString &id);
    SessionRecord *byRefresh(const QString &refreshToken);
    QString rotateRefresh(SessionRecord &session); // the old refresh token stops working
    QList<SessionRecord> sessionsOf(const QString &accountId) const;
    void revoke(const QString &sessionId);
    int revokeAccount(const QString &accountId);
    void expireAccess() { access_.clear(); }
    void clear();

private:
    QHash<QString, SessionRecord> sessions_;
    QHash<QString, QString> refresh_; // refresh token -> session id
    QHash<QString, AccessRecord> access_;
    QList<QString> order_; // session ids in the order they were opened
};

QString randomToken(const char *prefix);

} // namespace qm::standin
