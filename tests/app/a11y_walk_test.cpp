// Every route of the route table, signed in on the stand-in's fixture data, in both
// layouts (the desktop frame at 1360 px, the tab bar at 880 px), walked the way a screen
// reader meets it: no unnamed control, no role without a name, no painted text that the
// accessibility interface does not give.
#include "test_main.h"
#include "a11y_audit.h"
#include "app/routes.h"
#include "app_fixture.h"
#include "ui/layout/skeleton.h"
#include <functional>

using namespace qm;

namespace {

// Fixture ids for the path parameters.
const QHash<QString, QString> kParams{
    {QStringLiteral("id"), QStringLiteral("5e1a00000001")},
    {QStringLiteral("code"), QStringLiteral("missing_alt_text")},
    {QStringLiteral("kwId"), QStringLiteral("kw_cagri_1")},
    {QStringLiteral("itemId"), QStringLiteral("c0de00010001")},
};

// The locations of every page route, with the parameters filled in.
QStringList allLocations(const QList<router::RouteNode> &nodes, const QString &parent = QString())
{
    QStringList out;
    for (const router::RouteNode &n : nodes) {
        if (n.kind != router::RouteNode::Kind::page) {
            out << allLocations(n.children, parent);
            continue;
        }
        QString path = n.path.startsWith(QLatin1Char('/')) ? n.path : parent + QLatin1Char('/') + n.path;
        QStringList segs = path.split(QLatin1Char('/'));
        for (QString &s : segs)
            if (s.startsWith(QLatin1Char(':')))
                s = kParams.value(s.mid(1), QStringLiteral("?") + s);
        path = segs.join(QLatin1Char('/'));
        out << path;
        out << allLocations(n.children, path == QLatin1String("/") ? QString() : path);
    }
    return out;
}

bool signedOutRoute(const QString &location) { return router::isSignInRoute(location); }

} // namespace

class A11yWalkTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

    QStringList walk(apptest::Shown &s, const QString &location)
    {
        s.router()->go(location);
        qmtest::settle();
        // Data pages: wait for the loading placeholders to go (an error box is a page too).
        const bool settled = qmtest::spinUntil(
            [&] {
                for (auto *k : s.window->findChildren<ui::Skeleton *>())
                    if (k->isVisibleTo(s.window.get()))
                        return false;
                return true;
            },
            5000);
        QM_WAIT_OR_FAIL([] { return qmtest::animationsDone(); }, 5000);
        QStringList faults;
        if (!settled)
            faults << location + QStringLiteral(": still loading after 5 s");
        for (const QString &fault : a11ytest::audit(QAccessible::queryAccessibleInterface(s.window.get())))
            faults << location + QStringLiteral(" @") + QString::number(s.window->width()) + QStringLiteral(": ") + fault;
        return faults;
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startAll();
        QAccessible::setActive(true);
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }

    void everyRouteInBothLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop 1360") << 1360;
        QTest::newRow("tab bar 880") << 880;
    }

    void everyRouteInBothLayouts()
    {
        QFETCH(int, width);
        const QStringList locations = allLocations(router::appRoutes());
        QVERIFY(locations.size() >= 35);
        for (const QString &l : locations)
            QVERIFY2(!l.contains(QLatin1Char('?')), qPrintable(l)); // a parameter without fixture id

        f.reset();
        router::pendingLocation.reset();
        apptest::Shown s({width, 860});
        qmtest::wait(session::bootstrapSession());
        qmtest::settle();
        QStringList faults;
        int walked = 0;
        for (const QString &l : locations)
            if (signedOutRoute(l)) {
                faults << walk(s, l);
                ++walked;
            }
        f.signInDemo();
        qmtest::settle();
        for (const QString &l : locations)
            if (!signedOutRoute(l)) {
                faults << walk(s, l);
                QCOMPARE(s.router()->location(), l);
                ++walked;
            }
        QCOMPARE(walked, locations.size());
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.join(QLatin1Char('\n'))));
    }
};

QM_TEST_MAIN(A11yWalkTest)
#include "a11y_walk_test.moc"
