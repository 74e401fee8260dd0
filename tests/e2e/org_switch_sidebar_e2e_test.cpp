// An organisation switch in the real program against a slow service, read off the
// accessibility bus at every walk: from the moment the sidebar's header names the new
// organisation until its sites arrive, the sidebar lists none of the former one's sites.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <algorithm>

namespace {

// The names of an organisation's sites in the stand-in's fixtures.
QSet<QString> fixtureSites(const QString &orgId)
{
    QFile f(QDir(qm::standin::Server::defaultFixturesDir()).filePath(QStringLiteral("sites.json")));
    QSet<QString> out;
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QJsonValue &s : QJsonDocument::fromJson(f.readAll()).object().value(orgId).toArray())
        out << s.toObject().value(QStringLiteral("name")).toString();
    return out;
}

} // namespace

class OrgSwitchSidebarE2ETest : public E2ETest {
    Q_OBJECT
    X11Probe m_x;
    ShownWindow m_window{m_x};
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;

    std::optional<atspi::Node> control(const QString &startingWith, int timeoutMs = 10000)
    {
        return m_bus.waitFor(
            *m_app, [&](const atspi::Node &n) { return n.name.startsWith(startingWith) && !n.actions.isEmpty(); }, timeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.connected(), "no X display");
        QVERIFY2(m_bus.connected(), "no accessibility bus");
        QVERIFY(startService());
        forgetSession();
    }

    void cleanupTestCase() { stopService(); }

    void aSwitchShowsNoFormerSite()
    {
        const QSet<QString> former = fixtureSites(QStringLiteral("org_anatolia"));
        const QSet<QString> next = fixtureSites(QStringLiteral("org_bosphorus"));
        QVERIFY(!former.isEmpty() && !next.isEmpty());
        QProcessEnvironment env = ProgramRun::onTheBus(m_service->origin());
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr")); // the sign-in form's fixed places
        ProgramRun run({}, env);
        QVERIFY(signInThroughTheForm(run, m_window));
        QVERIFY2(run.waitForLog(QStringLiteral("[overview] first data frame on screen"), 15000), qPrintable(run.log()));
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
        // The first organisation's sites are listed.
        QVERIFY(control(QStringLiteral("Atlas Lojistik")));

        const auto header = control(QStringLiteral("Anadolu Dijital Ajans"));
        QVERIFY(header);
        QVERIFY(m_bus.press(*header));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /org-switcher"), 10000), qPrintable(run.log()));
        const auto card = control(QStringLiteral("Boğaziçi Yayın Grubu"));
        QVERIFY(card);
        // The new organisation's list and counters come 5 s after the switch.
        m_service->run([&] {
            m_standin->script(qm::standin::Script::delayed(QStringLiteral("sites"), 5000).onMethod("GET").repeat(0));
            m_standin->script(qm::standin::Script::delayed(QStringLiteral("me"), 5000).onMethod("GET").repeat(0));
        });
        QVERIFY(m_bus.press(*card));

        // Every walk from the switch on (the sidebar's header names the new organisation),
        // until a site of the new organisation shows.
        const QString nextOrg = QStringLiteral("Boğaziçi Yayın Grubu");
        QStringList faults;
        int samples = 0;
        const bool arrived = qmtest::spinUntil(
            [&] {
                const QList<atspi::Node> shown = m_bus.walk(*m_app);
                const bool switched = std::any_of(shown.begin(), shown.end(), [&](const atspi::Node &n) {
                    return n.role == QLatin1String("push button") && n.name == nextOrg;
                });
                if (!switched)
                    return false;
                ++samples;
                // The sidebar's site entries are buttons named by the site alone.
                bool newSite = false;
                for (const atspi::Node &n : shown) {
                    if (n.role != QLatin1String("push button"))
                        continue;
                    if (former.contains(n.name))
                        faults << QStringLiteral("walk %1: %2").arg(samples).arg(n.name);
                    newSite = newSite || next.contains(n.name);
                }
                return newSite;
            },
            20000);
        QVERIFY2(arrived, qPrintable(run.log().right(2000)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
        // The walks saw the sidebar while it waited for the list, under the new header.
        QVERIFY2(samples >= 2, qPrintable(QString::number(samples)));
    }
};

QM_TEST_GUILESS_MAIN(OrgSwitchSidebarE2ETest)
#include "org_switch_sidebar_e2e_test.moc"
