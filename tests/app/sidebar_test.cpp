/*
 * Checks the entry list that entries() builds from a path, the user's counters, a reply of sites
 * and a write permission, together with the small text helpers for the header and the user row.
 * The tests make their JSON with the helpers at the top, pass it through sideEntries() and look
 * the result up by entry name, where prefixes such as "site:" and "section:" tell the groups
 * apart. They share no data between them, only the language loaded in initTestCase(), because the
 * captions are compared as English text.
 */
#include "test_main.h"
#include "app/sidebar_model.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "task_wait.h"
#include <QJsonArray>
#include <QTest>

using namespace qm;
using namespace qm::desktop_frame;

namespace {

// Builds one site as the service would list it. Without a domain it gets one from its id, so
// site("s5", "echo") has the domain "s5.example".
QJsonObject site(const QString &id, const QString &name, std::optional<double> score = {}, const QString &domain = QString())
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("name"), name},
                  {QStringLiteral("domain"), domain.isEmpty() ? id + QStringLiteral(".example") : domain}};
    // Without a score the key is left out altogether, which is how the "none" row of healthDots()
    // gets a site with no health.
    if (score)
        o.insert(QStringLiteral("healthScore"), *score);
    return o;
}

// Eight sites whose names sort a..h, listed out of order.
QList<QJsonObject> eight()
{
    // The capitals in "Alpha" and "Golf" matter: compared with case, "Golf" (s7) would come second
    // instead of seventh, so the expected s1..s8 order also proves that case is ignored.
    return {site("s5", "echo"),  site("s1", "Alpha"), site("s8", "hotel"), site("s3", "charlie"),
            site("s2", "bravo"), site("s7", "Golf"),  site("s4", "delta"), site("s6", "foxtrot")};
}

// Keeps the entries of kind item only, so that other kinds of row in the list do not disturb the
// comparisons of order.
QStringList names(const QList<SideEntry> &entries)
{
    QStringList out;
    for (const SideEntry &e : entries) {
        if (e.kind == SideEntry::Kind::item)
            out << e.name;
    }
    return out;
}

// Searches entries of every kind and returns a pointer into the caller's list. The list must
// outlive the pointer, which is why the tests hold the list in a local, or use the result within
// the same expression.
const SideEntry *find(const QList<SideEntry> &entries, const QString &name)
{
    for (const SideEntry &e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

// Reduces the list to its site ids in display order by cutting the five characters of "site:", so
// "site:s1" becomes "s1".
QStringList siteNames(const QList<SideEntry> &entries)
{
    QStringList out;
    for (const QString &n : names(entries))
        if (n.startsWith(QLatin1String("site:")))
            out << n.mid(5);
    return out;
}

// The two counters sit at different depths: unread is a plain member, while the pending count is
// the "total" inside a nested "pending" object.
QJsonObject me(qint64 pending, qint64 unread)
{
    return {{QStringLiteral("unread"), unread}, {QStringLiteral("pending"), QJsonObject{{QStringLiteral("total"), pending}}}};
}

// The sidebar's entries over a reply of these sites.
QList<SideEntry> sideEntries(const QString &path, const QJsonObject &me, const QList<QJsonObject> &sites, bool canWrite)
{
    return entries(path, me, api::JsonRows::of(sites), canWrite);
}

} // namespace

// The sidebar's list: which sites, in which order, what is selected, the counters and the foot.
class SidebarTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The bundle directory has to be set before I18n::init() reads from it. The check for "en"
    // guards the later tests, whose expected captions are English.
    void initTestCase()
    {
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n"));
        Prefs::initWith(nullptr);
        QCOMPARE(qmtest::wait(I18n::init()), QStringLiteral("en"));
    }

    void siteOrderAndMoreSites()
    {
        const auto list = sideEntries(QStringLiteral("/"), {}, eight(), true);
        QCOMPARE(siteNames(list), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6"}));
        const SideEntry *more = find(list, QStringLiteral("moreSites"));
        QVERIFY(more);
        // Eight sites less the six that are shown leaves 2 for the label to mention.
        QVERIFY(more->label.contains(QLatin1Char('2')));
        QCOMPARE(more->target, QStringLiteral("/sites"));
        QVERIFY(!more->selected);
        // Six sites: no more-sites entry.
        QVERIFY(!find(sideEntries(QStringLiteral("/"), {}, eight().mid(0, 6), true), QStringLiteral("moreSites")));
    }

    void openSiteBeyondTheSixthComesFirst()
    {
        // "Golf" is seventh by name.
        const auto list = sideEntries(QStringLiteral("/sites/s7"), {}, eight(), true);
        // The open site takes one of the six places instead of adding a seventh, so s6 drops out
        // of the list.
        QCOMPARE(siteNames(list), (QStringList{"s7", "s1", "s2", "s3", "s4", "s5"}));
        // Sixth by name is left in its place when the open site is among the first six.
        const auto sixth = sideEntries(QStringLiteral("/sites/s6/traffic"), {}, eight(), true);
        QCOMPARE(siteNames(sixth), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6"}));
    }

    // The order is kept between frames for the same list only: a reload that renames or
    // reorders sites (same count) shows the new order, and the first list again its own.
    void orderFollowsTheLoadedList()
    {
        // Both lists hold eight sites with the same ids, so an order remembered by count or by id
        // alone would be wrong here. Calling with the first list, then the renamed one, then the
        // first again catches a stale order in either direction.
        const QList<QJsonObject> first = eight();
        QCOMPARE(siteNames(sideEntries(QStringLiteral("/"), {}, first, true)), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6"}));
        QList<QJsonObject> renamed = first;
        renamed[1] = site("s1", "zulu"); // "Alpha" goes last
        renamed[6] = site("s4", "Able"); // "delta" comes first
        // Sorted afresh the names run Able, bravo, charlie, echo, foxtrot, Golf, hotel, zulu,
        // which is s4, s2, s3, s5, s6, s7 for the first six. With s1 ("zulu", now eighth) open, it
        // goes in front and s7 gives up its place.
        QCOMPARE(siteNames(sideEntries(QStringLiteral("/"), {}, renamed, true)), (QStringList{"s4", "s2", "s3", "s5", "s6", "s7"}));
        QCOMPARE(siteNames(sideEntries(QStringLiteral("/sites/s1"), {}, renamed, true)), (QStringList{"s1", "s4", "s2", "s3", "s5", "s6"}));
        QCOMPARE(siteNames(sideEntries(QStringLiteral("/"), {}, first, true)), (QStringList{"s1", "s2", "s3", "s4", "s5", "s6"}));
        // Names equal once lower-cased keep the list's order.
        const QList<QJsonObject> ties{site("b", "Same"), site("a", "same"), site("c", "SAME")};
        // The ids are listed as b, a, c so that a tie broken by id, which would give a, b, c,
        // fails as well.
        QCOMPARE(siteNames(sideEntries(QStringLiteral("/"), {}, ties, true)), (QStringList{"b", "a", "c"}));
    }

    void siteWithoutNameShowsItsDomainFirst()
    {
        // The domain serves as the label only and takes no part in the sorting: n2 sorts by its
        // empty name and comes first, while "zeta.example" would have put it last.
        QList<QJsonObject> sites{site("n1", "Beta"), site("n2", "", {}, "zeta.example"), site("n3", "alpha")};
        const auto list = sideEntries(QStringLiteral("/"), {}, sites, true);
        QCOMPARE(siteNames(list), (QStringList{"n2", "n3", "n1"}));
        QCOMPARE(find(list, QStringLiteral("site:n2"))->label, QStringLiteral("zeta.example"));
    }

    // An entry can be selected, bold or both. Selected marks the page itself, bold marks the site
    // that the page belongs to, and subs counts the section entries, which appear only while a
    // loaded site is open.
    void selectionFromThePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("selected"); // names of the selected entries, joined by ","
        QTest::addColumn<QString>("bold");
        QTest::addColumn<int>("subs");
        QTest::newRow("overview") << "/"
                                  << "overview"
                                  << "" << 0;
        QTest::newRow("assistant") << "/assistant"
                                   << "assistant"
                                   << "" << 0;
        QTest::newRow("to-do below") << "/todo/anything"
                                     << "todo"
                                     << "" << 0;
        QTest::newRow("all sites") << "/sites"
                                   << "allSites"
                                   << "" << 0;
        // "new" stands where a site id would, yet it must not be taken for one: no site turns bold
        // and no sections appear.
        QTest::newRow("new-site form") << "/sites/new"
                                       << "addSite"
                                       << "" << 0;
        QTest::newRow("a site") << "/sites/s2"
                                << "site:s2"
                                << "site:s2" << 8;
        // Issues have no section entry of their own, so nothing is selected and only the site is
        // bold. The id holds an encoded slash, which must not split the path.
        QTest::newRow("its issue page") << "/sites/s2/issues/a%2Fb"
                                        << ""
                                        << "site:s2" << 8;
        QTest::newRow("its competitors") << "/sites/s2/competitors"
                                         << "section:competitors"
                                         << "site:s2" << 8;
        // Without the site in the list there is nothing to hang the sections on, so even a path
        // that names one selects nothing.
        QTest::newRow("a site not loaded") << "/sites/zz/geo"
                                           << ""
                                           << "" << 0;
        QTest::newRow("settings below") << "/settings/profile"
                                        << "settings"
                                        << "" << 0;
        QTest::newRow("connect") << "/connect"
                                 << "connect"
                                 << "" << 0;
        QTest::newRow("leads") << "/leads"
                               << "leads"
                               << "" << 0;
    }
    void selectionFromThePath()
    {
        QFETCH(QString, path);
        QFETCH(QString, selected);
        QFETCH(QString, bold);
        QFETCH(int, subs);
        // Write permission is needed here, as the "addSite" entry expected for /sites/new is
        // missing without it.
        const auto list = sideEntries(path, {}, eight(), true);
        QStringList sel, strong;
        int subCount = 0;
        for (const SideEntry &e : list) {
            if (e.selected)
                sel << e.name;
            if (e.bold)
                strong << e.name;
            if (e.name.startsWith(QLatin1String("section:")))
                ++subCount;
        }
        // Joining the names also checks their number: a second selected entry would add a comma
        // and a name, and the comparison would fail.
        QCOMPARE(sel.join(QLatin1Char(',')), selected);
        QCOMPARE(strong.join(QLatin1Char(',')), bold);
        QCOMPARE(subCount, subs);
    }

    void sectionTargets()
    {
        // The domain contains a space on purpose, to show that the competitors link encodes it,
        // here as "+". The other section checked, geo, gets a plain path without a query.
        const auto list = sideEntries(QStringLiteral("/sites/s2"), {}, {site("s2", "bravo", 90, "bravo shop.example")}, true);
        QStringList sections;
        for (const SideEntry &e : list)
            if (e.name.startsWith(QLatin1String("section:")))
                sections << e.name.mid(8);
        QCOMPARE(sections, (QStringList{"keywords", "traffic", "content", "backlinks", "competitors", "geo", "monitors", "local"}));
        QCOMPARE(find(list, QStringLiteral("section:competitors"))->target,
                 QStringLiteral("/sites/s2/competitors?domain=bravo+shop.example"));
        QCOMPARE(find(list, QStringLiteral("section:geo"))->target, QStringLiteral("/sites/s2/geo"));
        QCOMPARE(find(list, QStringLiteral("section:geo"))->nav, SideEntry::Nav::push);
        QCOMPARE(find(list, QStringLiteral("site:s2"))->target, QStringLiteral("/sites/s2"));
    }

    // The limits are inclusive from below: 80 and up is success, 50 up to but not including 80 is
    // warning, less than 50 is danger. The 79.5 row makes sure that a score is not rounded up to
    // 80 first.
    void healthDots_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<int>("tone");
        QTest::newRow("80") << 80.0 << int(Tone::success);
        QTest::newRow("79.5") << 79.5 << int(Tone::warning);
        QTest::newRow("50") << 50.0 << int(Tone::warning);
        QTest::newRow("49") << 49.0 << int(Tone::danger);
        // The -1 never reaches the model; healthDots() reads it as "build the site without a
        // score".
        QTest::newRow("none") << -1.0 << int(Tone::neutral);
    }
    void healthDots()
    {
        QFETCH(double, score);
        QFETCH(int, tone);
        const auto s = score < 0 ? site("x", "x") : site("x", "x", score);
        const auto list = sideEntries(QStringLiteral("/"), {}, {s}, true);
        QCOMPARE(int(find(list, QStringLiteral("site:x"))->tone.value()), tone);
    }

    // The badge field keeps the real count and only badgeText() shortens it: 120 stays 120 in the
    // entry but is written "99+", while 99 is still written in full. With no counters in the reply
    // the badge is 0.
    void countersAndWritePermission()
    {
        auto list = sideEntries(QStringLiteral("/"), me(120, 7), {}, true);
        QCOMPARE(find(list, QStringLiteral("todo"))->badge, 120);
        QCOMPARE(find(list, QStringLiteral("notifications"))->badge, 7);
        QVERIFY(find(list, QStringLiteral("addSite")));
        list = sideEntries(QStringLiteral("/"), {}, {}, false);
        QCOMPARE(find(list, QStringLiteral("todo"))->badge, 0);
        QVERIFY(!find(list, QStringLiteral("addSite")));
        QCOMPARE(badgeText(7), QStringLiteral("7"));
        QCOMPARE(badgeText(99), QStringLiteral("99"));
        QCOMPARE(badgeText(120), QStringLiteral("99+"));
    }

    // Entries differ in how they open their target, and each of those listed is tied to one of the
    // two kinds. A missing entry would make find() return null, so every name here must exist for
    // a writer on "/" with more than six sites.
    void navigationKinds()
    {
        const auto list = sideEntries(QStringLiteral("/"), {}, eight(), true);
        for (const char *go : {"overview", "assistant", "todo", "notifications", "allSites", "moreSites", "connect"})
            QCOMPARE(find(list, QString::fromLatin1(go))->nav, SideEntry::Nav::go);
        for (const char *push : {"addSite", "leads", "reports", "social", "members", "billing", "settings", "site:s1"})
            QCOMPARE(find(list, QString::fromLatin1(push))->nav, SideEntry::Nav::push);
    }

    void headerAndUserRow()
    {
        AuthState a = AuthState::initial();
        // Without an organisation the header falls back to the application's name, and without a
        // user the name is empty.
        QCOMPARE(orgLabel(a), QStringLiteral("Quillmor"));
        QCOMPARE(userName(a), QString());
        a.org = QJsonObject{{QStringLiteral("name"), QStringLiteral("Anadolu")}, {QStringLiteral("plan"), QStringLiteral("pro")}};
        QCOMPARE(orgLabel(a), QStringLiteral("Anadolu"));
        a.user = QJsonObject{{QStringLiteral("email"), QStringLiteral("ece@x.example")}};
        QCOMPARE(userName(a), QStringLiteral("ece@x.example"));
        QCOMPARE(avatarLetter(userName(a)), QStringLiteral("E"));
        // The e-mail replaces a name that is absent, not one that is present but empty. The empty
        // name therefore stays empty, and the avatar shows "?".
        a.user = QJsonObject{{QStringLiteral("email"), QStringLiteral("ece@x.example")}, {QStringLiteral("name"), QString()}};
        QCOMPARE(userName(a), QString());
        QCOMPARE(avatarLetter(userName(a)), QStringLiteral("?"));
        QCOMPARE(avatarLetter(QStringLiteral("  ılgaz ")), QStringLiteral("I"));
    }

    // Every plan the service sells reads as a word; only a code the bundles do not know shows as sent.
    void userCaption_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("caption");
        // Without a plan the separator goes too, leaving the version alone.
        QTest::newRow("none") << QString() << "v1.3.2";
        QTest::newRow("free") << "free"
                              << "Free · v1.3.2";
        QTest::newRow("starter") << "starter"
                                 << "Starter · v1.3.2";
        QTest::newRow("pro") << "pro"
                             << "Pro · v1.3.2";
        QTest::newRow("agency") << "agency"
                                << "Agency · v1.3.2";
        QTest::newRow("enterprise") << "enterprise"
                                    << "Enterprise · v1.3.2";
        QTest::newRow("unknown") << "team-2027"
                                 << "team-2027 · v1.3.2";
    }
    void userCaption()
    {
        QFETCH(QString, plan);
        QFETCH(QString, caption);
        // The full qualification is needed because this test has the same name and would hide the
        // function under test.
        QCOMPARE(qm::desktop_frame::userCaption(plan, QStringLiteral("1.3.2")), caption);
    }
};

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it.
QM_TEST_GUILESS_MAIN(SidebarTest)
#include "sidebar_test.moc"
