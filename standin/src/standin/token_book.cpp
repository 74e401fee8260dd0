/*
 * Issues random tokens and keeps the sessions they stand for. A session has one current refresh
 * token but may have many access tokens, each with its own organisation. open() and revoke() must
 * keep the session table, the refresh index and the opening order in step, and rotateRefresh() the
 * index and the record.
 */
#include "standin/token_book.h"

#include <QRandomGenerator>

namespace qm::standin {

QString randomToken(const char *prefix)
{
    // 24 bytes fill six 32-bit values exactly and encode to 32 characters without padding. The
    // buffer starts uninitialised because all of it is overwritten.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(prefix)
        + QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

SessionRecord &TokenBook::open(const QString &accountId, const QString &orgId, const QJsonObject &device, const QString &now)
{
    SessionRecord s;
    // Cut to 16 characters: the 4 of the prefix and 12 random ones.
    s.id = randomToken("ses_").left(16);
    s.accountId = accountId;
    s.orgId = orgId;
    s.refreshToken = randomToken("rt_");
    s.device = device;
    s.createdAt = now;
    s.lastUsedAt = now;
    refresh_.insert(s.refreshToken, s.id);
    order_.append(s.id);
    // Refers to the stored record, not the local one. Another open() may move the table's
    // contents, so don't keep the reference past it.
    return sessions_.insert(s.id, s).value();
}

QString TokenBook::issueAccess(const QString &sessionId, const QString &orgId)
{
    const QString token = randomToken("at_");
    access_.insert(token, {sessionId, orgId});
    return token;
}

const AccessRecord *TokenBook::access(const QString &token) const
{
    const auto it = access_.constFind(token);
    return it == access_.constEnd() ? nullptr : &it.value();
}

SessionRecord *TokenBook::session(const QString &id)
{
    const auto it = sessions_.find(id);
    return it == sessions_.end() ? nullptr : &it.value();
}

SessionRecord *TokenBook::byRefresh(const QString &refreshToken)
{
    const auto it = refresh_.constFind(refreshToken);
    return it == refresh_.constEnd() ? nullptr : session(it.value());
}

QString TokenBook::rotateRefresh(SessionRecord &s)
{
    // The old token is the index key, so it has to go before the field is overwritten.
    refresh_.remove(s.refreshToken);
    s.refreshToken = randomToken("rt_");
    refresh_.insert(s.refreshToken, s.id);
    return s.refreshToken;
}

QList<SessionRecord> TokenBook::sessionsOf(const QString &accountId) const
{
    QList<SessionRecord> out;
    // The hash has no order of its own; this list returns the sessions as they were opened.
    for (const auto &id : order_) {
        const auto it = sessions_.constFind(id);
        if (it != sessions_.constEnd() && it->accountId == accountId)
            out.append(*it);
    }
    return out;
}

void TokenBook::revoke(const QString &sessionId)
{
    const auto it = sessions_.find(sessionId);
    if (it == sessions_.end())
        return;
    // Read from the record before it is erased below, which ends the iterator.
    refresh_.remove(it->refreshToken);
    // Access tokens have no index by session, so all are checked; erase() hands back the next
    // position.
    for (auto a = access_.begin(); a != access_.end();)
        a = a->sessionId == sessionId ? access_.erase(a) : std::next(a);
    sessions_.erase(it);
    order_.removeAll(sessionId);
}

int TokenBook::revokeAccount(const QString &accountId)
{
    int n = 0;
    // The list holds copies, so revoke() can remove the stored sessions during the loop.
    for (const auto &s : sessionsOf(accountId)) {
        revoke(s.id);
        ++n;
    }
    return n;
}

void TokenBook::clear()
{
    sessions_.clear();
    refresh_.clear();
    access_.clear();
    order_.clear();
}

} // namespace qm::standin
