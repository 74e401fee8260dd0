/*
 * Loads the JSON fixtures into memory and answers lookups on them. Constructing a State runs
 * reset(), which empties the changeable data, calls load() and then restarts the fixture clock.
 * Load problems are gathered as text while loading goes on with empty data. The lookups hand out
 * pointers into the lists themselves, so callers change records in place, and the role lookups
 * read the memberships inside the account records.
 */
#include "standin/state.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTimeZone>

namespace qm::standin {

namespace {

// Adds to the error text instead of stopping, so one load reports every unreadable file. The null
// document returned then reads as an empty object or array, which lets load() carry on.
QJsonDocument readJson(const QDir &dir, const QString &name, QString &error)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        error += QStringLiteral("cannot read %1; ").arg(file.fileName());
        return {};
    }
    QJsonParseError parseError;
    auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        error += QStringLiteral("%1: %2 at %3; ").arg(name, parseError.errorString()).arg(parseError.offset);
    return doc;
}

Records recordsOf(const QJsonValue &value)
{
    Records out;
    // Entries that are not objects are skipped, and a value that is not an array gives an empty
    // list.
    for (const auto &v : value.toArray())
        if (v.isObject())
            out.append(v.toObject());
    return out;
}

QHash<QString, Records> recordsByKey(const QJsonObject &object, const QString &member = {})
{
    QHash<QString, Records> out;
    // Without a member name the value under each key is the list itself. With one, the list sits a
    // level deeper: for "tasks", {"a": {"tasks": [...]}} gives the list under "a".
    for (auto it = object.begin(); it != object.end(); ++it)
        out.insert(it.key(), recordsOf(member.isEmpty() ? it.value() : it.value().toObject().value(member)));
    return out;
}

} // namespace

State::State(QString fixturesDir) : dir_(std::move(fixturesDir)) { reset(); }

void State::reset()
{
    accounts.clear();
    orgs.clear();
    sites.clear();
    pages.clear();
    notifications.clear();
    tasks.clear();
    social.clear();
    leads.clear();
    reports.clear();
    mcpKeys.clear();
    latestOverride = {};
    tokens.clear();
    replyCache.clear();
    // Counts on rather than going back to 0, so a generation noted before the reset can't match
    // one after it.
    ++generation_;
    error_.clear();
    // Ids start over too, so the same calls after a reset produce the same ids.
    counter_ = 0;
    load();
    // Started after loading, so fixture time begins at the fixed moment however long the files
    // took.
    clock_.start();
}

void State::load()
{
    const QDir dir(dir_);
    const auto meta = readJson(dir, QStringLiteral("meta.json"), error_).object();
    // A missing or unreadable time falls back to a fixed one, never to the real clock, so the
    // derived figures stay repeatable.
    fixedNow_ = QDateTime::fromString(meta.value("now").toString(), Qt::ISODate);
    if (!fixedNow_.isValid())
        fixedNow_ = QDateTime(QDate(2026, 12, 15), QTime(9, 30), QTimeZone::utc());

    accounts = recordsOf(readJson(dir, QStringLiteral("accounts.json"), error_).array());
    orgs = recordsOf(readJson(dir, QStringLiteral("orgs.json"), error_).array());
    sites = recordsByKey(readJson(dir, QStringLiteral("sites.json"), error_).object());
    const auto pageDocs = readJson(dir, QStringLiteral("site_pages.json"), error_).object();
    for (auto it = pageDocs.begin(); it != pageDocs.end(); ++it)
        pages.insert(it.key(), it.value().toObject());

    const auto activity = readJson(dir, QStringLiteral("activity.json"), error_).object();
    notifications = recordsByKey(activity, QStringLiteral("notifications"));
    tasks = recordsByKey(activity, QStringLiteral("tasks"));
    social = recordsByKey(activity, QStringLiteral("social"));
    leads = recordsByKey(activity, QStringLiteral("leads"));
    reports = recordsByKey(activity, QStringLiteral("reports"));

    config = readJson(dir, QStringLiteral("config.json"), error_).object();
    assistant = readJson(dir, QStringLiteral("assistant.json"), error_).object();
    downloads = readJson(dir, QStringLiteral("downloads.json"), error_).object();

    // Has to come after the sites are loaded, since they serve as templates. Only the site lists
    // change here, so looping over the organisations stays valid.
    for (const auto &o : std::as_const(orgs))
        if (const int n = o.value("syntheticSites").toInt(); n > 0)
            addSyntheticSites(o.value("id").toString(), n);
}

// A large organisation for benchmarks: copies of the first organisation's sites under new names.
void State::addSyntheticSites(const QString &orgId, int count)
{
    Records templates;
    for (const auto &o : std::as_const(orgs)) {
        // Held as a separate list: the access to sites[orgId] below may insert an entry, and the
        // organisation may be its own template, whose list then grows during the loop.
        templates = sites.value(o.value("id").toString());
        if (!templates.isEmpty())
            break;
    }
    if (templates.isEmpty())
        return;
    auto &list = sites[orgId];
    for (int i = 0; i < count; ++i) {
        // Starts again from the first template when they run out: with 3 templates, the fourth
        // site copies the first.
        QJsonObject s = templates.at(i % templates.size());
        const QString n = QString::number(i + 1).rightJustified(3, QLatin1Char('0'));
        s.insert("id", QStringLiteral("site_bench_%1").arg(n));
        s.insert("name", QStringLiteral("Benchmark Site %1").arg(n));
        s.insert("domain", QStringLiteral("bench-%1.example").arg(n));
        // The copy must not carry over a crawl that belongs to the template site.
        s.remove("runningCrawl");
        list.append(s);
    }
}

QDateTime State::nowTime() const { return QDateTime::currentDateTimeUtc(); }

QString State::now() const { return at(0); }

QString State::at(qint64 secondsFromNow) const { return nowTime().addSecs(secondsFromNow).toUTC().toString(Qt::ISODate); }

// Elapsed time comes from a timer, so a change of the system clock does not shift it.
QDateTime State::fixtureTime() const { return fixedNow_.addMSecs(clock_.isValid() ? clock_.elapsed() : 0); }

QString State::fixtureAt(qint64 secondsFromNow) const { return fixtureTime().addSecs(secondsFromNow).toUTC().toString(Qt::ISODate); }

// One counter serves all prefixes, so the number alone is unique until the next reset: "a_n1" is
// followed by "b_n2".
QString State::newId(const QString &prefix) { return QStringLiteral("%1_n%2").arg(prefix).arg(++counter_); }

// The pointer leads into the list passed in, so writes through it change the stored record. It
// holds only until that list is added to, removed from or reloaded; null means no match.
QJsonObject *State::find(Records &records, const QString &id)
{
    for (auto &r : records)
        if (r.value("id").toString() == id)
            return &r;
    return nullptr;
}

QJsonObject *State::account(const QString &id) { return find(accounts, id); }

QJsonObject *State::accountByEmail(const QString &email)
{
    for (auto &a : accounts)
        if (a.value("email").toString().compare(email, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QJsonObject *State::org(const QString &id) { return find(orgs, id); }

QJsonObject *State::site(const QString &orgId, const QString &siteId)
{
    // Looks up without the index operator, which would add an empty list for an unknown
    // organisation.
    const auto it = sites.find(orgId);
    return it == sites.end() ? nullptr : find(*it, siteId);
}

// An empty result means no such account or no membership, and firstOrgOf() relies on that.
QString State::roleOf(const QString &accountId, const QString &orgId) const
{
    for (const auto &a : accounts) {
        if (a.value("id").toString() != accountId)
            continue;
        for (const auto &m : a.value("memberships").toArray())
            if (m.toObject().value("orgId").toString() == orgId)
                return m.toObject().value("role").toString();
    }
    return {};
}

QString State::firstOrgOf(const QString &accountId) const
{
    for (const auto &a : accounts) {
        if (a.value("id").toString() != accountId)
            continue;
        const auto last = a.value("lastOrgId").toString();
        // The last organisation counts only while the account still has a role there; otherwise
        // the first membership is used.
        if (!last.isEmpty() && !roleOf(accountId, last).isEmpty())
            return last;
        const auto memberships = a.value("memberships").toArray();
        return memberships.isEmpty() ? QString() : memberships.first().toObject().value("orgId").toString();
    }
    return {};
}

} // namespace qm::standin
