// The sidebar across an organisation switch against a slow service, read off its widgets at
// every turn of the event loop: from the switch on it shows none of the former
// organisation's sites or counters, in the frame that was there and in one built while the
// cells reload, until the new organisation's come. A reload within one organisation keeps
// showing what the sidebar had.
#include "test_main.h"
#include "app/desktop_frame.h"
#include "app/side_parts.h"
#include "app/tabs_shell.h"
#include "app_fixture.h"
#include "core/api/providers.h"
#include "core/auth/session.h"
#include "core/navigation.h"

using namespace qm;

namespace {

// What the shown sidebars list: their site entries' ids, and the to-do and notification
// counters as "todo=N".
QStringList sidebarShows(QWidget *window)
{
    QStringList out;
    for (DesktopFrame *frame : window->findChildren<DesktopFrame *>()) {
        if (!frame->isVisible())
            continue;
        for (SideItem *item : frame->items()) {
            if (!item->isVisible())
                continue;
            const desktop_frame::SideEntry &e = item->entry();
            if (e.name.startsWith(QLatin1String("site:")))
                out << e.name.mid(5);
            else if (e.name == QLatin1String("todo") || e.name == QLatin1String("notifications"))
                out << QStringLiteral("%1=%2").arg(e.name).arg(e.badge);
        }
    }
    return out;
}

QStringList sitesOf(const QStringList &shown)
{
    QStringList out;
    for (const QString &s : shown)
        if (!s.contains(QLatin1Char('=')))
            out << s;
    return out;
}

} // namespace

class OrgSwitchTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

    // Signed in to the demo account's first organisation, its sidebar listing its sites.
    QStringList signedIn(apptest::Shown &s)
    {
        f.signInDemo();
        QStringList shown;
        QM_WAIT_OR_FAIL([&] { return sitesOf(shown = sidebarShows(s.window.get())).size() == 6; }, 10000);
        return shown;
    }

private Q_SLOTS:
    void initTestCase() { f.startWithConfig(); }
    void init() { f.resetWindow(); }

    void aSwitchShowsNothingOfTheFormerOrganisation_data()
    {
        QTest::addColumn<bool>("newFrame"); // a page with a frame of its own opened during the reload
        QTest::newRow("the frame that was there") << false;
        QTest::newRow("a frame built while the cells reload") << true;
    }
    void aSwitchShowsNothingOfTheFormerOrganisation()
    {
        QFETCH(bool, newFrame);
        apptest::Shown s;
        const QStringList before = signedIn(s);
        QCOMPARE(AuthStore::instance().value().org->value("id").toString(), QStringLiteral("org_anatolia"));
        // The new organisation's list and counters come 1.5 s after the switch.
        f.server->script(standin::Script::delayed(QStringLiteral("sites"), 1500).onMethod("GET").repeat(0));
        f.server->script(standin::Script::delayed(QStringLiteral("me"), 1500).onMethod("GET").repeat(0));

        auto pick = session::switchOrg(QStringLiteral("org_bosphorus"));
        QList<QStringList> samples;
        bool opened = !newFrame;
        const auto sample = [&] {
            const bool switched = AuthStore::instance().value().org->value("id") == QLatin1String("org_bosphorus");
            if (!switched)
                return false; // the switch is on its way
            if (!opened) {
                navigation::open(s.app, QStringLiteral("/leads"));
                opened = true;
            }
            samples << sidebarShows(s.window.get());
            return sitesOf(samples.last()).size() == 3;
        };
        QVERIFY2(qmtest::spinUntil(sample, 10000), qPrintable(samples.value(samples.size() - 1).join(QLatin1Char(' '))));
        qmtest::wait(std::move(pick));
        // A former site at any sample is wrong; a former counter, unless the new
        // organisation's is the same.
        const QStringList after = samples.last();
        QStringList faults;
        for (qsizetype i = 0; i < samples.size(); ++i)
            for (const QString &item : samples[i])
                if (before.contains(item) && !item.endsWith(QLatin1String("=0"))
                    && (!item.contains(QLatin1Char('=')) || !after.contains(item)))
                    faults << QStringLiteral("sample %1 of %2: %3").arg(i + 1).arg(samples.size()).arg(item);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // It did show its loading state for a while, in the frame the test meant.
        QVERIFY(samples.size() > 3);
        QCOMPARE(s.router()->location(), newFrame ? QStringLiteral("/leads") : QStringLiteral("/"));
        QCOMPARE(f.requests(QStringLiteral("sites"), QStringLiteral("GET")).last().status, 200);
    }

    // Within one organisation a reload shows the list it had, at every turn, until the new
    // one is there: in the frame that was there, and in one built during the reload.
    void aReloadWithinTheOrganisationKeepsTheList_data()
    {
        QTest::addColumn<bool>("newFrame");
        QTest::newRow("the frame that was there") << false;
        QTest::newRow("a frame built during the reload") << true;
    }
    void aReloadWithinTheOrganisationKeepsTheList()
    {
        QFETCH(bool, newFrame);
        apptest::Shown s;
        const QStringList before = signedIn(s);
        const qsizetype sent = f.requests(QStringLiteral("sites"), QStringLiteral("GET")).size();
        f.server->script(standin::Script::delayed(QStringLiteral("sites"), 1000).onMethod("GET"));
        providers::appContainer->invalidate(providers::sitesProvider);
        if (newFrame)
            navigation::open(s.app, QStringLiteral("/leads"));
        QStringList faults;
        const auto sample = [&] {
            const QStringList shown = sitesOf(sidebarShows(s.window.get()));
            if (shown != sitesOf(before))
                faults << shown.join(QLatin1Char(' '));
            const auto log = f.requests(QStringLiteral("sites"), QStringLiteral("GET"));
            return log.size() > sent && !providers::appContainer->read(providers::sitesProvider).isLoading();
        };
        QVERIFY(qmtest::spinUntil(sample, 10000));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        QCOMPARE(s.router()->location(), newFrame ? QStringLiteral("/leads") : QStringLiteral("/"));
    }
};

QM_TEST_MAIN(OrgSwitchTest)
#include "org_switch_test.moc"
