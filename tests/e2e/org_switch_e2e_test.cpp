// The organisation switcher of a user in 500 organisations, clicked as a user clicks: the
// switcher opened from the sidebar's organisation header, a card clicked with the real
// pointer, nine times in a row. The reload of the user after a switch is held back by the
// stand-in until the next click's button is down, so the sign-in state changes between
// the press and the release, as it does when a user clicks while the program still
// catches up. Every click is one switch in the stand-in's request log.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QProcess>
#include <QTest>

namespace {

bool switcherNamed(const atspi::Node &n, const QString &name)
{
    return n.name == name || n.name.startsWith(name + QLatin1Char(' ')) || n.name.startsWith(name + QStringLiteral(", "));
}

} // namespace

class OrgSwitchE2ETest : public E2ETest {
    Q_OBJECT
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;

    QStringList switches()
    {
        QStringList out;
        m_service->run([&] {
            for (const auto &r : m_service->server()->log())
                if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("/switch")))
                    out << QStringLiteral("%1 %2").arg(r.path).arg(r.status);
        });
        return out;
    }

    int arrivals(const QString &path) const
    {
        const QString log = m_run->log(), line = QStringLiteral("[router] ") + path;
        return int(log.count(line + QLatin1Char('\n')) + log.count(line + QLatin1Char('?')));
    }

    // The user reloads the program logged, done or dropped.
    int reloads() const { return int(m_run->log().count(QStringLiteral("[session] user "))); }

    std::optional<atspi::Node> find(const std::function<bool(const atspi::Node &)> &is, int timeoutMs = 15000)
    {
        return m_bus.waitFor(*m_app, is, timeoutMs);
    }

    void typeInto(const QString &field, const QString &text)
    {
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         for (const atspi::Node &n : m_bus.walk(*m_app))
                             if (n.focused && n.name.compare(field, Qt::CaseInsensitive) == 0)
                                 return true;
                         pressKey(QStringLiteral("Tab"));
                         return false;
                     },
                     10000),
                 qPrintable(field));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(startService());
        qsizetype made = 0;
        m_service->run([&] { made = m_service->server()->addOrgs(QStringLiteral("demo@quillmor.example"), 498).size(); });
        QCOMPARE(int(made), 498);
    }

    void nineClicksNineSwitches()
    {
        forgetSession();
        m_run = std::make_unique<ProgramRun>(QStringList{}, ProgramRun::onTheBus(m_service->origin()));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(m_run->log()));
        QVERIFY2(m_bus.connected(), "no accessibility bus");
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
        const auto signIn = find(
            [](const atspi::Node &n) { return n.role == QLatin1String("push button") && switcherNamed(n, englishText("auth.signIn")); });
        QVERIFY(signIn);
        QVERIFY(m_bus.press(*signIn));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /login"), 8000), qPrintable(m_run->log()));
        typeInto(englishText("auth.email"), QStringLiteral("demo@quillmor.example"));
        typeInto(englishText("auth.password"), QStringLiteral("demo-pass-2026"));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(qmtest::spinUntil([&] { return arrivals(QStringLiteral("/")) > 0; }, 15000), qPrintable(m_run->log().right(800)));
        QVERIFY(switches().isEmpty());

        // Three organisations near the top of the list, in turn: never the current one.
        const QStringList names{QStringLiteral("Kuruluş 005"), QStringLiteral("Kuruluş 007"), QStringLiteral("Kuruluş 006")};
        QString current = QStringLiteral("Anadolu Dijital Ajans");
        int reloadsBefore = reloads();
        for (int click = 0; click < 9; ++click) {
            // The sidebar's header names the current organisation and opens the switcher.
            const int opened = arrivals(QStringLiteral("/org-switcher"));
            const auto header = find([&](const atspi::Node &n) {
                return n.role != QLatin1String("radio button") && switcherNamed(n, current) && !n.actions.isEmpty();
            });
            QVERIFY2(header, qPrintable(current));
            QVERIFY(m_bus.press(*header));
            QVERIFY2(qmtest::spinUntil([&] { return arrivals(QStringLiteral("/org-switcher")) > opened; }, 10000),
                     qPrintable(m_run->log().right(600)));
            const QString next = names[click % 3];
            const auto card = find([&](const atspi::Node &n) { return n.role == QLatin1String("radio button") && switcherNamed(n, next); });
            QVERIFY2(card, qPrintable(next));
            const QRect at = m_bus.extents(card->ref);
            QVERIFY(at.isValid());
            // The reload after this switch comes late, during the next click.
            m_service->run([&] { m_service->server()->script(qm::standin::Script::delayed(QStringLiteral("me"), 3000).onMethod("GET")); });
            QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.center().x()),
                             QString::number(at.center().y()), QStringLiteral("mousedown"), QStringLiteral("1")}));
            // With the button down, the reload after the switch before lands.
            if (click > 0)
                QVERIFY2(qmtest::spinUntil([&] { return reloads() > reloadsBefore; }, 15000), qPrintable(m_run->log().right(600)));
            QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
            const QString id = QStringLiteral("orgs/org_many_%1/switch").arg(next.right(3));
            QVERIFY2(
                qmtest::spinUntil([&] { return switches().filter(id).size() == (click + 3) / 3; }, 15000),
                qPrintable(QStringLiteral("click %1 on %2 sent no switch; switches: %3\n").arg(click + 1).arg(next, switches().join(", "))
                           + m_run->log().right(800)));
            current = next;
            reloadsBefore = reloads();
        }
        QCOMPARE(switches().size(), 9);
        for (const QString &line : switches())
            QVERIFY2(line.endsWith(QLatin1String(" 200")), qPrintable(line));
    }

    void cleanupTestCase() { stopService(); }
};

QM_TEST_GUILESS_MAIN(OrgSwitchE2ETest)
#include "org_switch_e2e_test.moc"
