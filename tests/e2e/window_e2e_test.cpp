#include "test_main.h"
#include "program_run.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program under Xvfb: its window, its first frame, its close behaviour.
class WindowE2ETest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowShowsAtFirstFrameAndKeepsRunningOnClose()
    {
        X11Probe x;
        QVERIFY2(x.connected(), "no X display");
        // A tray host: without one, a close request rightly ends the program instead.
        QProcess trayHost;
        trayHost.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--transparent"), QStringLiteral("false")});
        QVERIFY2(trayHost.waitForStarted(5000), "trayer is missing (scripts/setup installs it)");
        QVERIFY2(qmtest::spinUntil([&] { return x.findWindow(QStringLiteral("panel")).has_value(); }, 5000), "trayer shows no panel");
        ProgramRun run;

        // The window exists hidden until the engine's first frame, then it is mapped.
        bool sawHidden = false;
        std::optional<xcb_window_t> window;
        (void)qmtest::spinUntil(
            [&] {
                window = x.findWindow(QStringLiteral("Quillmor"));
                if (window && !x.isMapped(*window))
                    sawHidden = true;
                return (window && x.isMapped(*window)) || !run.isRunning();
            },
            20000);
        QVERIFY2(window && x.isMapped(*window), qPrintable(run.log()));
        QVERIFY(sawHidden);
        QVERIFY2(run.waitForLog(QStringLiteral("[host] first frame"), 2000), qPrintable(run.log()));

        // Size and limits as the module set them; logical pixels at scale 1 under Xvfb.
        QVERIFY(qmtest::spinUntil([&] { return x.minimumSize(*window).has_value(); }, 5000));
        QTRY_COMPARE_WITH_TIMEOUT(x.geometry(*window).size(), QSize(1360, 860), 5000);
        QCOMPARE(x.minimumSize(*window), std::optional<QSize>(QSize(980, 640)));
        // And the keyboard: the module's start-up asks for the focus after showing it.
        QVERIFY2(qmtest::spinUntil([&] { return x.hasInputFocus(*window); }, 10000), qPrintable(run.log()));

        // The icon, set after the first frame, offers the window system the small sizes only.
        const QList<QSize> iconSizes{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
        QTRY_COMPARE_WITH_TIMEOUT(x.iconSizes(*window), iconSizes, 10000);

        // With close prevention on, a close request only reaches the module, which hides the
        // window in the tray (its icon is set up after the first frame) and keeps running.
        QVERIFY2(qmtest::spinUntil([&] { return x.trayIcon(QStringLiteral("Quillmor")).has_value(); }, 10000), qPrintable(run.log()));
        x.requestClose(*window);
        QVERIFY2(run.waitForLog(QStringLiteral("[desktop] close requested"), 5000), qPrintable(run.log()));
        QVERIFY2(qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000), qPrintable(run.log()));
        QVERIFY2(run.isRunning(), qPrintable(run.log()));
        trayHost.terminate();
        trayHost.waitForFinished(3000);
    }

    // A program whose folder lacks data/app.so cannot create its view: it ends with 1.
    void withoutItsModuleTheProgramEndsWithOne()
    {
        QTemporaryDir dir;
        const QDir bin(qEnvironmentVariable("QM_BIN_DIR"));
        for (const QString &name : bin.entryList({"quillmor", "*.so", "*.so.*"}, QDir::Files))
            QVERIFY(QFile::copy(bin.filePath(name), QDir(dir.path()).filePath(name)));
        QFile::setPermissions(QDir(dir.path()).filePath("quillmor"), QFile::ReadOwner | QFile::ExeOwner);
        QProcess p;
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QDir(dir.path()).filePath("quillmor"), {});
        QVERIFY(p.waitForFinished(15000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(p.readAll().contains("[host] cannot start"), "no reason given");
    }
};

QM_TEST_GUILESS_MAIN(WindowE2ETest)
#include "window_e2e_test.moc"
