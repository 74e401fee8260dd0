#pragma once

#include "standin/token_book.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace qm::standin {

using Records = QList<QJsonObject>;

// Everything the stand-in knows, loaded from the fixture folder and changed in memory by writes.
// reset() goes back to the fixtures.
class State {
public:
    explicit State(QString fixturesDir);

    void reset();
    const QString &fixturesDir() const { return dir_; }
    QString loadError() const { return error_; }

    // The real clock: the time of what the stand-in makes or changes (a session, a crawl, a
    // notification, a decision), so that it reads as just now in the client.
    QDateTime nowTime() const;
    QString now() const;
    QString at(qint64 secondsFromNow) const;
    // The fixtures' fixed "now", moving on with the wall clock from the last reset: what is
    // worked out of the fixtures (traffic days, this week's leads) stays the same whenever
    // it runs.
    QDateTime fixtureTime() const;
    QString fixtureAt(qint64 secondsFromNow) const;
    QString newId(const QString &prefix);

    Records accounts;
    Records orgs;
    QHash<QString, Records> sites;         // org id -> full site documents
    QHash<QString, QJsonObject> pages;     // site id -> the site's data pages
    QHash<QString, Records> notifications; // org id -> …
    QHash<QString, Records> tasks;
    QHash<QString, Records> social;
    QHash<QString, Records> leads;
    QHash<QString, Records> reports;
    QHash<QString, Records> mcpKeys; // account id -> keys issued for local AI tools
    QJsonObject config;
    QJsonObject assistant;
    QJsonObject downloads;
    QJsonObject latestOverride;
    TokenBook tokens;

    // Bumped by every change, so that answers built from unchanged data can be reused.
    quint64 generation() const { return generation_; }
    void touch() { ++generation_; }
    QHash<QString, QPair<quint64, QByteArray>> replyCache;

    QJsonObject *account(const QString &id);
    QJsonObject *accountByEmail(const QString &email);
    QJsonObject *org(const QString &id);
    QJsonObject *site(const QString &orgId, const QString &siteId);
    QString roleOf(const QString &accountId, const QString &orgId) const;
    QString firstOrgOf(const QString &accountId) const;

    static QJsonObject *find(Records &records, const QString &id);

private:
    void load();
    void addSyntheticSites(const QString &orgId, int count);

    QString dir_;
    QString error_;
    QDateTime fixedNow_;
    QElapsedTimer clock_;
    int counter_ = 0;
    quint64 generation_ = 0;
};

} // namespace qm::standin
