// The real program updating itself from the stand-in: signed in, the sidebar's card asks,
// downloads and checks the installer, starts it with the four arguments and ends with 0.
#include "test_main.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class UpdateE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> server;
    X11Probe x;
    ShownWindow window{x};
    QTemporaryDir scratch;

    // A picture of the screen beside the test's output, for when a step misses.
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("QM_E2E_SHOTS");
        if (!dir.isEmpty() && QDir().mkpath(dir))
            QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), QDir(dir).filePath(name + QStringLiteral(".png"))});
    }
    // Whether that place of the window shows the colour (0xRRGGBB) within a while.
    bool shows(QPoint at, quint32 color)
    {
        const QPoint spot = window.origin() + at;
        if (qmtest::spinUntil([&] { return x.pixel(spot) == color; }, 10000))
            return true;
        qWarning("window pixel (%d, %d) is %06x, not %06x", at.x(), at.y(), x.pixel(spot), color);
        shot(QStringLiteral("update-missed"));
        return false;
    }
    QStringList updateFolders() const
    {
        return QDir(QDir::tempPath()).entryList({QStringLiteral("quillmor-update*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(x.connected(), "no X display");
        server = std::make_unique<qm::standin::Server>();
        QVERIFY(server->listen(0) != 0);
    }

    void signedInTheCardInstallsTheUpdateAndTheProgramEnds()
    {
        const QString installerLog = scratch.filePath(QStringLiteral("installer.log"));
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), server->origin());
        env.insert(QStringLiteral("QUILLMOR_TEST_INSTALLER_LOG"), installerLog);
        ProgramRun run({}, env);

        // From the welcome page through the sign-in form with the demo account.
        QVERIFY2(signInThroughTheForm(run, window), qPrintable(run.log()));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /\n"), 10000), qPrintable(run.log()));
        // The card shows once the check has its answer: its button's accent fill at the
        // sidebar's foot, then the dialog's surface left of its text.
        QVERIFY2(shows({40, 775}, 0xC8FF3D), qPrintable(run.log()));
        shot(QStringLiteral("update-1-signed-in"));
        window.click({120, 766});
        QVERIFY2(shows({410, 430}, 0x10151D), qPrintable(run.log()));
        shot(QStringLiteral("update-2-question"));
        window.click({873, 492}); // the dialog's confirm button

        QVERIFY2(run.waitForExit(15000), qPrintable(run.log()));
        QCOMPARE(run.exitCode(), 0);
        const auto logged = [&] {
            QFile f(installerLog);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(logged(), QStringLiteral("/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n"), 5000);
        QCOMPARE(updateFolders().size(), 1);
        QCOMPARE(server->requests(QStringLiteral("/downloads/desktop/Quillmor-Setup-1.4.0.exe")).size(), 1);
    }
};

QM_TEST_GUILESS_MAIN(UpdateE2ETest)
#include "update_e2e_test.moc"
