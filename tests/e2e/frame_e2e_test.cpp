#include "test_main.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <sys/stat.h>

namespace {

// Whether `done` held within the time (whatever the shared wait reports itself).
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    static_cast<void>(qmtest::spinUntil(done, timeoutMs));
    return done();
}

// The stand-in service as its own program on a free loopback port.
class StandIn {
public:
    StandIn()
    {
        m_process.setProgram(QDir(qEnvironmentVariable("QM_BIN_DIR")).filePath(QStringLiteral("quillmor-standin")));
        m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")});
        m_process.start();
        m_process.waitForStarted(5000);
        static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
        QString out;
        if (qmtest::spinUntil(
                [&] {
                    out += QString::fromUtf8(m_process.readAllStandardOutput());
                    return listening.match(out).hasMatch() || m_process.state() == QProcess::NotRunning;
                },
                10000))
            origin = listening.match(out).captured(1);
    }
    ~StandIn()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }

    QJsonValue call(const QByteArray &verb, const QString &what, const QJsonObject &body = {})
    {
        QNetworkRequest request(QUrl(origin + QStringLiteral("/__standin/") + what));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = m_net.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer.value(QStringLiteral("data"));
    }
    void setConfig(const QJsonObject &config) { call("PUT", QStringLiteral("config"), config); }
    // "METHOD path" of every request the client sent so far.
    QStringList requests()
    {
        QStringList out;
        for (const QJsonValue &v : call("GET", QStringLiteral("log")).toArray())
            out << v[QStringLiteral("method")].toString() + QLatin1Char(' ') + v[QStringLiteral("path")].toString();
        return out;
    }

    QString origin;

private:
    QProcess m_process;
    QNetworkAccessManager m_net;
};

// Removes the session a test left in the (private, test-only) keychain.
void forgetSession()
{
    QProcess::execute(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("user"), QStringLiteral("qm.auth")});
}

// Whether the program's session has reached the (private, test-only) keychain; the
// secret itself is not looked at.
bool sessionStored()
{
    QProcess lookup;
    lookup.setStandardOutputFile(QProcess::nullDevice());
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), QStringLiteral("qm.auth")});
    return lookup.waitForFinished(5000) && lookup.exitStatus() == QProcess::NormalExit && lookup.exitCode() == 0;
}

// The files under HOME that others may read, with their modes; the private runtime and
// temporary folders of the test run aside.
QStringList filesOthersMayRead()
{
    const QString home = QDir::homePath();
    const QStringList aside{qEnvironmentVariable("XDG_RUNTIME_DIR") + QLatin1Char('/'), QDir::tempPath() + QLatin1Char('/')};
    QStringList out;
    QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (std::any_of(aside.begin(), aside.end(), [&](const QString &a) { return path.startsWith(a); }))
            continue;
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & 077))
            out << QStringLiteral("%1 %2").arg(st.st_mode & 0777, 0, 8).arg(path);
    }
    return out;
}

// The whole program against the stand-in: the first start, sign-in, deep links parked
// until sign-in, the restored session and the maintenance page. The window is driven with
// the pointer and keyboard at fixed places of its 1360 × 860 layout; the program's own log
// lines ("[router] /path", "[config] gate: …") say where it stands.
class FrameE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<StandIn> m_standin;
    X11Probe m_x;
    ShownWindow m_window{m_x};

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), m_standin->origin);
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr"));
        return env;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_x.connected(), "no X display");
        m_standin = std::make_unique<StandIn>();
        QVERIFY2(!m_standin->origin.isEmpty(), "the stand-in did not start");
    }

    void firstStartShowsTheWelcomePageThenSignInLandsOnTheOverview()
    {
        ProgramRun run({}, environment());
        // The route comes from the session restore, the gate from the config fetch: two
        // independent replies, so either may be logged first.
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 15000), qPrintable(run.log()));
        QVERIFY2(run.waitForLog(QStringLiteral("[config] gate: page"), 15000), qPrintable(run.log()));
        // Left of everything: the welcome page's own background, later the sidebar's (the
        // dark set's page and sidebar fills).
        const QPoint sidebarSpot = m_window.origin() + QPoint(4, 420);
        QVERIFY2(qmtest::spinUntil([&] { return m_x.pixel(sidebarSpot) == 0x0B0E14; }, 5000),
                 qPrintable(QString::number(m_x.pixel(sidebarSpot), 16)));
        QVERIFY(signInThroughTheForm(run, m_window));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /\n"), 10000) || run.log().endsWith(QStringLiteral("[router] /")),
                 qPrintable(run.log()));
        QVERIFY2(qmtest::spinUntil([&] { return m_x.pixel(sidebarSpot) == 0x080A0F; }, 5000),
                 qPrintable(QString::number(m_x.pixel(sidebarSpot), 16)));
        // The preference store holds the user's data: the owner's only, like all it wrote.
        const QString prefs = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Tovrane/Quillmor.ini");
        QVERIFY2(qmtest::spinUntil([&] { return QFileInfo::exists(prefs); }, 5000), qPrintable(prefs));
        QVERIFY2(filesOthersMayRead().isEmpty(), qPrintable(filesOthersMayRead().join(QLatin1Char('\n'))));
    }

    void maintenanceFromTheServiceShowsTheMaintenancePage()
    {
        forgetSession();
        const QJsonObject normal = m_standin->call("GET", QStringLiteral("config")).toObject();
        QJsonObject on = normal;
        on.insert(QStringLiteral("maintenance"),
                  QJsonObject{{QStringLiteral("enabled"), true}, {QStringLiteral("message"), QStringLiteral("Öğlene kadar")}});
        m_standin->setConfig(on);
        {
            ProgramRun run({}, environment());
            QVERIFY2(run.waitForLog(QStringLiteral("[config] gate: maintenance"), 15000), qPrintable(run.log()));
        }
        m_standin->setConfig(normal);
        // The stored copy says maintenance; the next fetch lifts it.
        ProgramRun again({}, environment());
        QVERIFY2(again.waitForLog(QStringLiteral("[config] gate: maintenance"), 15000), qPrintable(again.log()));
        QVERIFY2(again.waitForLog(QStringLiteral("[config] gate: page"), 15000), qPrintable(again.log()));
    }

    void linkGivenAtStartIsOpenedAfterSignIn()
    {
        forgetSession();
        ProgramRun run({QStringLiteral("quillmor://notifications")}, environment());
        QVERIFY(signInThroughTheForm(run, m_window));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /notifications"), 10000), qPrintable(run.log()));
        QVERIFY(m_standin->requests().contains(QStringLiteral("POST /api/mobile/v1/auth/login")));
        // The session is written without anyone waiting for it; the restart needs it there.
        QVERIFY(qmtest::spinUntil(sessionStored, 10000));
        QVERIFY(sessionStored());
    }

    void restartRestoresTheSession()
    {
        QVERIFY(sessionStored());
        m_standin->call("DELETE", QStringLiteral("log"));
        ProgramRun run({}, environment());
        QVERIFY2(run.waitForLog(QStringLiteral("[host] first frame"), 15000), qPrintable(run.log()));
        // Signed in from the keychain: the overview stays, no sign-in page, no sign-in request.
        QVERIFY(qmtest::spinUntil([&] { return m_standin->requests().contains(QStringLiteral("GET /api/mobile/v1/me")); }, 10000));
        QVERIFY2(m_standin->requests().contains(QStringLiteral("GET /api/mobile/v1/me")),
                 qPrintable(m_standin->requests().join(QLatin1Char('\n')) + QLatin1Char('\n') + run.log()));
        // The service took the stored session: past that, nothing sends the program back.
        QVERIFY2(run.waitForLog(QStringLiteral("[session] user refreshed"), 10000), qPrintable(run.log()));
        QVERIFY2(!run.log().contains(QStringLiteral("[router] /welcome")), qPrintable(run.log()));
        QVERIFY(!m_standin->requests().contains(QStringLiteral("POST /api/mobile/v1/auth/login")));
    }

    // A restart whose GET "me" takes 5 s: the signed-in shell shows at once, and the
    // overview and the sidebar's sites are fetched by themselves while the session is
    // restored, once each, with the restored token; nothing is fetched again afterwards.
    void restartWithASlowMeLoadsTheOverviewAndTheSitesAtOnce()
    {
        QVERIFY(sessionStored());
        m_standin->call("DELETE", QStringLiteral("log"));
        m_standin->call("POST", QStringLiteral("script"), QJsonObject{{"method", "GET"}, {"path", "me"}, {"delayMs", 5000}});
        const auto sent = [&](const QString &path) {
            QJsonArray out;
            for (const QJsonValue &v : m_standin->call("GET", QStringLiteral("log")).toArray())
                if (v[QStringLiteral("method")] == QLatin1String("GET")
                    && v[QStringLiteral("path")] == QStringLiteral("/api/mobile/v1/") + path)
                    out.append(v);
            return out;
        };
        ProgramRun run({}, environment());
        QVERIFY2(run.waitForLog(QStringLiteral("[host] first frame"), 15000), qPrintable(run.log()));
        QVERIFY(waitFor([&] { return !sent("me").isEmpty(); }, 10000));
        QElapsedTimer sinceMe;
        sinceMe.start();
        const int meAt = sent("me")[0][QStringLiteral("atMs")].toInt();
        // Well before "me" can answer.
        QVERIFY2(waitFor([&] { return !sent("overview").isEmpty() && !sent("sites").isEmpty(); }, 4000),
                 qPrintable(m_standin->requests().join(QLatin1Char('\n')) + QLatin1Char('\n') + run.log()));
        // Past the moment "me" answered, nothing was fetched again: each page had its data
        // from the first request.
        QVERIFY(!waitFor([&] { return sent("overview").size() > 1 || sent("sites").size() > 1; }, int(6000 - sinceMe.elapsed())));
        for (const QString &path : {QStringLiteral("overview"), QStringLiteral("sites")}) {
            const QJsonArray entries = sent(path);
            QCOMPARE(entries.size(), 1);
            QCOMPARE(entries[0][QStringLiteral("status")].toInt(), 200);
            QVERIFY(entries[0][QStringLiteral("atMs")].toInt() < meAt + 5000);
            QVERIFY(
                entries[0][QStringLiteral("headers")][QStringLiteral("authorization")].toString().startsWith(QStringLiteral("Bearer ")));
        }
        const QStringList all = m_standin->requests();
        QVERIFY(!all.contains(QStringLiteral("POST /api/mobile/v1/auth/refresh")));
        QVERIFY(!all.contains(QStringLiteral("POST /api/mobile/v1/auth/login")));
        QVERIFY2(!run.log().contains(QStringLiteral("[router] /welcome")), qPrintable(run.log()));
    }

    void linkForwardedBySecondStartIsOpenedAfterSignIn()
    {
        // The service forgets every session: the stored one no longer works and the
        // program falls back to the welcome page.
        m_standin->call("POST", QStringLiteral("reset"));
        ProgramRun run({}, environment());
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(run.log()));
        {
            ProgramRun second({QStringLiteral("quillmor://leads")}, environment());
            QVERIFY2(second.waitForExit(10000), qPrintable(second.log()));
            QCOMPARE(second.exitCode(), 0);
        }
        // The program took the link before the clicks that follow; it opens it only once signed in.
        QVERIFY(signInThroughTheForm(run, m_window));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /leads"), 10000), qPrintable(run.log()));
        const QString log = run.log();
        QVERIFY2(log.indexOf(QStringLiteral("[router] /leads")) > log.lastIndexOf(QStringLiteral("[router] /login")), qPrintable(log));
    }
};

} // namespace

QM_TEST_GUILESS_MAIN(FrameE2ETest)
#include "frame_e2e_test.moc"
