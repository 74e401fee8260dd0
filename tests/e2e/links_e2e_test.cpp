// The real program and real second starts on the link socket: a plain second start, a
// link past the limit, a hundred starts with links in quick succession, and starts while
// the first program is stopped (SIGSTOP). After each, the first program still listens on
// the same socket (the same file), every start with a link has ended, and a link from a
// new start opens in the first window.
#include "test_main.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <link_socket.h>
#include <list>
#include <memory>
#include <sys/stat.h>

namespace {

ino_t socketInode()
{
    struct stat st {};
    return ::stat(QFile::encodeName(deep_links::serverName()).constData(), &st) == 0 ? st.st_ino : 0;
}

// Whether `run` logged `line` as a whole line after the first `from` characters of its log.
bool loggedSince(ProgramRun &run, qsizetype from, const QString &line, int timeoutMs = 10000)
{
    const QString wanted = QLatin1Char('\n') + line + QLatin1Char('\n');
    const auto found = [&] { return run.log().indexOf(wanted, qMax<qsizetype>(0, from - 1)) >= 0; };
    return qmtest::spinUntil(found, timeoutMs) || found();
}

} // namespace

class LinksE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> m_standin;
    X11Probe m_x;
    ShownWindow m_window{m_x};
    std::unique_ptr<ProgramRun> m_first;
    ino_t m_socket = 0;
    // Tab roots in turn, so that each check sees the first window move.
    int m_checks = 0;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), m_standin->origin());
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr"));
        return env;
    }

    // The first program kept its socket, and a link handed over by a new start opens in it.
    void firstProgramStillOpensLinks()
    {
        QCOMPARE(socketInode(), m_socket);
        const QString route = (m_checks++ % 2) ? QStringLiteral("/notifications") : QStringLiteral("/todo");
        const qsizetype from = m_first->log().size();
        ProgramRun start({QStringLiteral("quillmor:/") + route}, environment());
        QVERIFY2(start.waitForExit(20000), qPrintable(start.log()));
        QCOMPARE(start.exitCode(), 0);
        QVERIFY2(loggedSince(*m_first, from, QStringLiteral("[router] ") + route), qPrintable(m_first->log().mid(from)));
        QVERIFY(m_first->isRunning());
        QCOMPARE(socketInode(), m_socket);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.connected(), "no X display");
        m_standin = std::make_unique<qm::standin::Server>();
        QVERIFY(m_standin->listen(0) != 0);
        m_first = std::make_unique<ProgramRun>(QStringList{}, environment());
        QVERIFY(signInThroughTheForm(*m_first, m_window));
        QVERIFY2(m_first->waitForLog(QStringLiteral("[router] /\n"), 15000), qPrintable(m_first->log()));
        m_socket = socketInode();
        QVERIFY(m_socket != 0);
        firstProgramStillOpensLinks();
    }

    void cleanupTestCase() { m_first.reset(); }

    // It runs as a program of its own, on the stored session, but links stay with the first.
    void aPlainSecondStartLeavesTheSocketToTheFirst()
    {
        {
            ProgramRun second({}, environment());
            QVERIFY2(second.waitForLog(QStringLiteral("[host] first frame"), 20000), qPrintable(second.log()));
            QVERIFY2(second.waitForLog(QStringLiteral("[deep_links] another instance receives links"), 5000), qPrintable(second.log()));
            const qsizetype from = second.log().size();
            firstProgramStillOpensLinks();
            QVERIFY(second.isRunning());
            qmtest::expectNothingFor(300);
            const QString since = second.log().mid(from);
            QVERIFY2(!since.contains(QStringLiteral("[router] /todo")) && !since.contains(QStringLiteral("[router] /notifications")),
                     qPrintable(second.log()));
        }
        // Its end leaves the socket alone too.
        firstProgramStillOpensLinks();
    }

    void aLinkPastTheLimitIsRefusedByItsStart()
    {
        const QString link = QStringLiteral("quillmor://sites/0123abcd?q=") + QString(9 * 1024, QLatin1Char('a'));
        ProgramRun start({link}, environment());
        QVERIFY2(start.waitForExit(10000), qPrintable(start.log()));
        QVERIFY(start.exitCode() != 0);
        const QString said = start.log().trimmed();
        QVERIFY2(!said.isEmpty() && !said.contains(QLatin1Char('\n')), qPrintable(said));
        QVERIFY2(said.startsWith(QLatin1String("[host] ")), qPrintable(said));
        QVERIFY(!said.contains(QLatin1String("aaaa")));
        firstProgramStillOpensLinks();
    }

    // Started one right after another, up to ten at a time: each hands its link over and ends.
    void aHundredStartsInQuickSuccessionAllHandTheirLinksOver()
    {
        std::list<ProgramRun> running;
        int started = 0;
        int handedOver = 0;
        QStringList failures;
        const auto reap = [&] {
            for (auto it = running.begin(); it != running.end();) {
                if (it->isRunning()) {
                    ++it;
                    continue;
                }
                it->waitForExit(0);
                if (it->exitCode() == 0)
                    ++handedOver;
                else
                    failures << it->log();
                it = running.erase(it);
            }
        };
        QElapsedTimer clock;
        clock.start();
        while ((started < 100 || !running.empty()) && clock.elapsed() < 100000) {
            reap();
            while (started < 100 && running.size() < 10) {
                running.emplace_back(QStringList{QStringLiteral("quillmor://sites")}, environment());
                ++started;
            }
            (void)qmtest::spinUntil(
                [&] { return std::any_of(running.begin(), running.end(), [](const ProgramRun &r) { return !r.isRunning(); }); }, 1000);
        }
        QVERIFY2(running.empty(), "starts with a link were still running");
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        QCOMPARE(handedOver, 100);
        firstProgramStillOpensLinks();
    }

    // A stopped program still has its socket: a start with a link waits for it, a plain start
    // runs without the socket, and the link opens once the first program goes on.
    void aFirstProgramStoppedForFourSecondsStillGetsTheLink()
    {
        const qint64 pid = m_first->pid();
        QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
        const qsizetype from = m_first->log().size();
        ProgramRun linked({QStringLiteral("quillmor://leads")}, environment());
        ProgramRun plain({}, environment());
        qmtest::expectNothingFor(4000);
        const bool waited = linked.isRunning();
        const ino_t during = socketInode();
        QVERIFY(::kill(pid_t(pid), SIGCONT) == 0);
        QVERIFY(waited);
        QCOMPARE(during, m_socket);
        QVERIFY2(linked.waitForExit(20000), qPrintable(linked.log()));
        QCOMPARE(linked.exitCode(), 0);
        QVERIFY2(loggedSince(*m_first, from, QStringLiteral("[router] /leads")), qPrintable(m_first->log().mid(from)));
        QVERIFY2(plain.waitForLog(QStringLiteral("[deep_links] another instance receives links"), 20000), qPrintable(plain.log()));
        QVERIFY(plain.isRunning());
        QVERIFY2(!plain.log().contains(QStringLiteral("[router] /leads")), qPrintable(plain.log()));
        firstProgramStillOpensLinks();
    }
};

QM_TEST_GUILESS_MAIN(LinksE2ETest)
#include "links_e2e_test.moc"
