// The real program on the real accessibility bus: two toasts raised at once (a refresh the
// service refuses because the account is scheduled for deletion: the deletion notice, then
// the expiry) are both on the tree as alerts, with their text, in order, each once.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QJsonObject>
#include <QTest>
#include <QThread>

namespace {

QString toastTestText(const char *key) { return englishText(QString::fromLatin1(key)); }

} // namespace

class ToastBusE2eTest : public E2ETest {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(startService()); }

    void cleanupTestCase() { stopService(); }

    void twoToastsAtOnceAreAlertsInOrder()
    {
        ProgramRun run({}, ProgramRun::onTheBus(m_origin));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(run.log()));
        atspi::Client bus;
        QVERIFY2(bus.connected(), "no accessibility bus");
        std::optional<atspi::Ref> app;
        QVERIFY(qmtest::spinUntil([&] { return (app = bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000));
        QVERIFY2(bus.listen({QStringLiteral("object:state-changed:showing")}), "the registry takes no listener");

        const auto pressNamed = [&](const QString &name) {
            return qmtest::spinUntil(
                [&] {
                    for (const atspi::Node &n : bus.walk(*app))
                        if (n.name == name && !n.actions.isEmpty())
                            return bus.press(n);
                    return false;
                },
                10000);
        };
        const auto focusField = [&](const QString &name) {
            return qmtest::spinUntil(
                [&] {
                    const QList<atspi::Node> nodes = bus.walk(*app);
                    if (std::any_of(nodes.begin(), nodes.end(),
                                    [&](const atspi::Node &n) { return n.focused && n.name.compare(name, Qt::CaseInsensitive) == 0; }))
                        return true;
                    pressKey(QStringLiteral("Tab"));
                    return false;
                },
                10000);
        };
        QVERIFY(pressNamed(toastTestText("auth.signIn")));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /login"), 10000), qPrintable(run.log()));
        QVERIFY(focusField(toastTestText("auth.email")));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("demo@quillmor.example")});
        QVERIFY(focusField(toastTestText("auth.password")));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("demo-pass-2026")});
        const qsizetype home = run.log().count(QStringLiteral("[router] /\n"));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(qmtest::spinUntil([&] { return run.log().count(QStringLiteral("[router] /\n")) > home; }, 15000), qPrintable(run.log()));

        // The home page's first requests meet an expired token and the refresh is refused.
        onService([&] {
            m_standin->expireAccessTokens();
            m_standin->script(qm::standin::Script::answer(QStringLiteral("auth/refresh"), 403,
                                                          QJsonObject{{"error", "deletion_pending"}, {"message", "scheduled"}}));
        });
        // Both toasts live 3.5 s; the tree is read over and over meanwhile, as a screen reader would.
        const QStringList wanted{toastTestText("errors.deletionPending"), toastTestText("errors.sessionExpired")};
        QList<atspi::Node> alerts;
        QStringList seen;
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         alerts.clear();
                         for (const atspi::Node &n : bus.walk(*app))
                             if (n.role == QLatin1String("alert message")) {
                                 alerts << n;
                                 if (!seen.contains(n.name))
                                     seen << n.name;
                             }
                         return alerts.size() >= 2;
                     },
                     3000),
                 qPrintable(QStringLiteral("alerts on the tree: ") + seen.join(QStringLiteral(" | "))));
        QCOMPARE(alerts.size(), 2);
        QCOMPARE(alerts[0].name, wanted[0]);
        QCOMPARE(alerts[1].name, wanted[1]);
        QCOMPARE(seen, wanted);
        // Each toast came on screen once, in order (its "showing" change, sent as it was shown).
        QList<QString> shown;
        const auto collectShown = [&] {
            shown.clear();
            for (const atspi::Event &e : bus.events())
                if (e.state == QLatin1String("showing") && e.on && (e.ref.path == alerts[0].ref.path || e.ref.path == alerts[1].ref.path))
                    shown << e.ref.path.path();
            return shown.size() >= 2;
        };
        (void)qmtest::spinUntil(collectShown, 3000);
        qmtest::expectNothingFor(300); // a repeat would come right after
        collectShown();
        QCOMPARE(shown, QList<QString>({alerts[0].ref.path.path(), alerts[1].ref.path.path()}));
    }
};

QM_TEST_GUILESS_MAIN(ToastBusE2eTest)
#include "toast_bus_e2e_test.moc"
