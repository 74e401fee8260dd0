// The real program on a stored session (the real keychain) whose access token expired, while
// the service cannot renew it: "auth/refresh" answers 503, closes the connection without a
// reply, or gives no reply past the program's 25-second time-out. The program stays signed
// in, the stored session stays as it was, and once the service answers the next page loads
// with a renewed token. A refusal of the refresh token still signs out. Read off the
// accessibility bus, as a screen reader reads it.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

QString en(const char *key) { return englishText(QString::fromLatin1(key)); }

// A lead of the demo account's organisation, on the leads page.
const QString kLead = QStringLiteral("Mavi Köşe Pastanesi");
const QString kUnanswered = QStringLiteral("[api] token refresh unanswered");

} // namespace

class OutageE2ETest : public E2ETest {
    Q_OBJECT
    X11Probe m_x;
    ShownWindow m_window{m_x};
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;

    QList<int> refreshes()
    {
        QList<int> out;
        onService([&] {
            for (const auto &r : m_standin->requests(QStringLiteral("auth/refresh"), QStringLiteral("POST")))
                out << r.status;
        });
        return out;
    }

    // "METHOD path status" of what the stand-in was asked since the program started.
    QStringList served()
    {
        QStringList out;
        onService([&] {
            for (const auto &r : m_standin->log())
                out << QStringLiteral("%1 %2 %3 at %4").arg(r.method, r.path).arg(r.status).arg(r.atMs);
        });
        return out;
    }

    // The first showing node of that name (or text), looked for until it is there.
    std::optional<atspi::Node> find(const QString &name, int timeoutMs = 10000)
    {
        std::optional<atspi::Node> found;
        static_cast<void>(qmtest::spinUntil(
            [&] {
                for (const atspi::Node &n : m_bus.walk(*m_app))
                    if (n.name == name || n.text == name || n.name.startsWith(name + QStringLiteral(", ")))
                        return (found = n).has_value();
                return false;
            },
            timeoutMs));
        return found;
    }

    // A stored session and no program running: signed in through the form when none is stored.
    void toStoredSession()
    {
        m_run.reset();
        if (!storedSession().isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), m_service->origin());
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr"));
        ProgramRun first({}, env);
        QVERIFY(signInThroughTheForm(first, m_window));
        QVERIFY2(first.waitForLog(QStringLiteral("[overview] first data frame on screen"), 15000), qPrintable(first.log()));
        QVERIFY(qmtest::spinUntil([] { return !storedSession().isEmpty(); }, 10000));
    }

    // The program on the stored session, its access token expired and "auth/refresh"
    // answered as `script` says.
    void startExpired(const qm::standin::Script &script)
    {
        onService([&] {
            m_standin->clearScripts();
            m_standin->clearLog();
            m_standin->expireAccessTokens();
            m_standin->script(script);
        });
        m_run = std::make_unique<ProgramRun>(QStringList{}, ProgramRun::onTheBus(m_service->origin()));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[host] first frame on screen"), 20000), qPrintable(m_run->log()));
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
    }

    static qm::standin::Script refreshAnswer(const QString &answer)
    {
        using qm::standin::Script;
        const QString path = QStringLiteral("auth/refresh");
        Script s = answer == QLatin1String("drop") ? Script::dropped(path)
            : answer == QLatin1String("stall")
            ? Script::stalled(path)
            : Script::answer(path, answer.toInt(), QJsonObject{{"ok", false}, {"error", "refresh_failed"}, {"message", "Refresh failed"}});
        return s.onMethod(QStringLiteral("POST")).repeat(0);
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

    void anOutageKeepsTheSession_data()
    {
        QTest::addColumn<QString>("answer"); // a status, "drop" or "stall"
        QTest::addColumn<int>("waitMs");     // until the refresh's failure is certain
        QTest::newRow("503") << "503" << 20000;
        QTest::newRow("connection closed") << "drop" << 20000;
        QTest::newRow("no reply within the time-out") << "stall" << 60000;
    }
    void anOutageKeepsTheSession()
    {
        QFETCH(QString, answer);
        QFETCH(int, waitMs);
        toStoredSession();
        const QString stored = storedSession();
        QVERIFY(!stored.isEmpty());
        startExpired(refreshAnswer(answer));

        // The refresh failed without a refusal: still signed in, on the overview, with the
        // stored session as it was.
        QVERIFY2(m_run->waitForLog(kUnanswered, waitMs), qPrintable(m_run->log()));
        QVERIFY(!refreshes().isEmpty());
        QVERIFY2(find(en("leads.title")), qPrintable(m_run->log()));
        QVERIFY2(!m_run->log().contains(QStringLiteral("[router] /welcome")), qPrintable(m_run->log()));
        QCOMPARE(storedSession(), stored);
        QVERIFY(!find(en("errors.sessionExpired"), 0));

        // The service answers again: the next page the user opens loads, with a new token.
        onService([&] { m_standin->clearScripts(); });
        // The retried cells and the renewed session come in meanwhile and may build the
        // window's parts again: a control found a moment before can be gone by the press, which
        // is then made on the one shown now.
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         const std::optional<atspi::Node> leads = find(en("leads.title"));
                         return leads && m_bus.press(*leads);
                     },
                     20000),
                 qPrintable(m_run->log().right(2000)));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /leads"), 10000), qPrintable(m_run->log()));
        // A refresh the program sent before that (a retry of the failed cells) may still
        // wait for its time-out, and the leads' request with it.
        QVERIFY2(find(kLead, waitMs + 20000), qPrintable(m_run->log().right(2000) + served().join(QLatin1Char('\n'))));
        QCOMPARE(refreshes().last(), 200);
        QVERIFY2(!m_run->log().contains(QStringLiteral("[router] /welcome")), qPrintable(m_run->log()));
        // The renewed session is the stored one now.
        QVERIFY(qmtest::spinUntil([&] { return storedSession() != stored && !storedSession().isEmpty(); }, 10000));
    }

    // The service refuses the refresh token: signed out as before, the stored session gone.
    void aRefusalSignsOut()
    {
        toStoredSession();
        QVERIFY(!storedSession().isEmpty());
        startExpired(refreshAnswer(QStringLiteral("401")));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(m_run->log()));
        // The toast first: it is there for a few seconds only.
        QVERIFY(find(en("errors.sessionExpired")));
        const QList<int> refused = refreshes();
        QVERIFY(!refused.isEmpty() && refused.count(401) == refused.size());
        QVERIFY(qmtest::spinUntil([] { return storedSession().isEmpty(); }, 10000));
        QVERIFY(!m_run->log().contains(kUnanswered));
    }
};

QM_TEST_GUILESS_MAIN(OutageE2ETest)
#include "outage_e2e_test.moc"
