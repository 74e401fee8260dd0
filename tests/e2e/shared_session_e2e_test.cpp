// Two real programs on one stored session (the real keychain) against the stand-in, which
// hands out a new refresh token on every refresh and refuses the old one. Each of them
// refreshes in turn, so that each one is once refused with the token the other replaced:
// both go on with the stored newer tokens, neither is signed out, and the session stays
// stored for the next start.
#include "test_main.h"
#include "e2e_fixture.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QProcess>
#include <QTest>
#include <memory>

namespace {

// Waits (serving the stand-in meanwhile) until the stored session is another than `before`.
bool storedSessionChanges(const QString &before)
{
    return qmtest::spinUntil(
        [&] {
            const QString now = storedSession();
            return !now.isEmpty() && now != before;
        },
        10000);
}

const QString kRenewedElsewhere = QStringLiteral("[api] went on with the session renewed by another program");

} // namespace

class SharedSessionE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> m_standin;
    X11Probe m_x;
    ShownWindow m_window{m_x};

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), m_standin->origin());
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr"));
        return env;
    }

    // The statuses of the refresh requests so far.
    QList<int> refreshes() const
    {
        QList<int> out;
        for (const auto &r : m_standin->requests(QStringLiteral("auth/refresh"), QStringLiteral("POST")))
            out << r.status;
        return out;
    }

    // The desktop notification polls of both programs so far.
    int polls() const
    {
        int n = 0;
        for (const auto &r : m_standin->log())
            n += r.path.startsWith(QLatin1String("/api/mobile/v1/notifications?limit=20"));
        return n;
    }

    // A link handed to the first program by a start of its own.
    void openInFirst(ProgramRun &first, const QString &route)
    {
        const qsizetype from = first.log().size();
        ProgramRun start({QStringLiteral("quillmor:/") + route}, environment());
        QVERIFY2(start.waitForExit(20000), qPrintable(start.log()));
        QCOMPARE(start.exitCode(), 0);
        QVERIFY2(qmtest::spinUntil([&] { return first.log().indexOf(QStringLiteral("[router] ") + route, from) >= 0; }, 10000),
                 qPrintable(first.log().mid(from)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.connected(), "no X display");
        m_standin = std::make_unique<qm::standin::Server>();
        QVERIFY(m_standin->listen(0) != 0);
    }

    void twoProgramsRefreshingInTurnKeepTheSession()
    {
        ProgramRun first({}, environment());
        QVERIFY(signInThroughTheForm(first, m_window));
        // Its first pages have their data, and its first notification poll (5 s after it
        // signed in) is done: it sends nothing more by itself for a minute.
        QVERIFY2(first.waitForLog(QStringLiteral("[overview] first data frame on screen"), 15000), qPrintable(first.log()));
        QVERIFY2(qmtest::spinUntil([&] { return polls() == 1; }, 15000), qPrintable(first.log()));
        QVERIFY(qmtest::spinUntil([] { return !storedSession().isEmpty(); }, 10000));
        QString stored = storedSession();

        // The second program starts on the stored session after the access tokens expired:
        // it refreshes, and the first one's refresh token stops working.
        m_standin->expireAccessTokens();
        ProgramRun second({}, environment());
        QVERIFY2(second.waitForLog(QStringLiteral("[session] user refreshed"), 20000), qPrintable(second.log()));
        QVERIFY2(refreshes() == QList<int>{200}, qPrintable(second.log()));
        QVERIFY(storedSessionChanges(stored));
        stored = storedSession();
        // Past its first notification poll, it sends nothing by itself for a minute either.
        QVERIFY2(qmtest::spinUntil([&] { return polls() == 2; }, 15000), qPrintable(second.log()));

        // The first one is refused, and goes on with what the second one stored.
        openInFirst(first, QStringLiteral("/leads"));
        QVERIFY2(first.waitForLog(kRenewedElsewhere, 10000), qPrintable(first.log()));
        QCOMPARE(refreshes(), (QList<int>{200, 401}));

        // Now the first one refreshes, and the second one is refused in its turn.
        m_standin->expireAccessTokens();
        openInFirst(first, QStringLiteral("/notifications"));
        QVERIFY(qmtest::spinUntil([&] { return refreshes().size() == 3; }, 10000));
        QCOMPARE(refreshes(), (QList<int>{200, 401, 200}));
        QVERIFY(storedSessionChanges(stored));
        // Raised over the first window, the second one opens its to-do page under the pointer.
        // The first one raised itself for the link; that reaches the X server when it next
        // flushes, which can be after its log says it opened the page: the second one is
        // raised once the first one is on top, and clicked once it is on top itself.
        const QPoint todo = m_window.origin() + QPoint(kTodoX, kTodoY);
        const auto onTop = [&](const ProgramRun &run) {
            const std::optional<xcb_window_t> w = m_x.windowOf(run.pid());
            return w && m_x.topWindowAt(todo) == w;
        };
        QVERIFY2(qmtest::spinUntil([&] { return onTop(first); }, 10000), "the first window did not come up for the link");
        const std::optional<xcb_window_t> secondWindow = m_x.windowOf(second.pid());
        QVERIFY(secondWindow);
        QVERIFY(xdotool({QStringLiteral("windowraise"), QString::number(*secondWindow)}));
        QVERIFY2(qmtest::spinUntil([&] { return onTop(second); }, 10000), "the second window stays below the first");
        const qsizetype from = second.log().size();
        clickScreen(todo);
        QVERIFY2(second.waitForLog(QStringLiteral("[router] /todo"), 10000), qPrintable(second.log().mid(from)));
        QVERIFY2(second.waitForLog(kRenewedElsewhere, 10000), qPrintable(second.log().mid(from)));
        QCOMPARE(refreshes(), (QList<int>{200, 401, 200, 401}));

        // Neither went back to the welcome page (the first one showed it before its sign-in).
        QVERIFY(first.isRunning() && second.isRunning());
        QVERIFY2(first.log().count(QStringLiteral("[router] /welcome\n")) == 1, qPrintable(first.log()));
        QVERIFY2(!second.log().contains(QStringLiteral("[router] /welcome")), qPrintable(second.log()));
        QVERIFY(!storedSession().isEmpty());
    }

    // The session they left is the one the next start goes on with.
    void theNextStartIsSignedIn()
    {
        QVERIFY(!storedSession().isEmpty());
        m_standin->expireAccessTokens();
        ProgramRun next({}, environment());
        QVERIFY2(next.waitForLog(QStringLiteral("[session] user refreshed"), 20000), qPrintable(next.log()));
        QVERIFY2(!next.log().contains(QStringLiteral("[router] /welcome")), qPrintable(next.log()));
        QCOMPARE(refreshes().last(), 200);
    }

private:
    // The sidebar's to-do entry at 1360 × 860.
    static constexpr int kTodoX = 90;
    static constexpr int kTodoY = 152;
};

QM_TEST_GUILESS_MAIN(SharedSessionE2ETest)
#include "shared_session_e2e_test.moc"
