// The real program under Xvfb with and without a tray host (Debian's trayer, an XEmbed
// tray): the icon, hiding on close, the icon's clicks, quitting from its menu, a link from a
// second start that brings the hidden window up, and a close that ends the program when the
// desktop offers no tray.
#include "test_main.h"
#include "program_run.h"
#include "shown_window.h"
#include "sign_in_form.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QProcess>
#include <QTest>
#include <memory>

class TrayE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> server;
    std::unique_ptr<QProcess> trayHost;
    X11Probe x;

    QProcessEnvironment environment() const
    {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), server->origin());
        return env;
    }

    // The program's window once it is shown.
    std::optional<xcb_window_t> shownWindow(ProgramRun &run)
    {
        std::optional<xcb_window_t> window;
        const bool settled = qmtest::spinUntil(
            [&] {
                window = x.findWindow(QStringLiteral("Quillmor"));
                return (window && x.isMapped(*window)) || !run.isRunning();
            },
            20000);
        return settled && window && x.isMapped(*window) ? window : std::nullopt;
    }

    void startTrayHost()
    {
        trayHost = std::make_unique<QProcess>();
        trayHost->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trayHost->start(QStringLiteral("trayer"),
                        {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
                         QStringLiteral("--widthtype"), QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("120"),
                         QStringLiteral("--height"), QStringLiteral("24"), QStringLiteral("--transparent"), QStringLiteral("false")});
        QVERIFY2(trayHost->waitForStarted(5000), "trayer is missing (scripts/setup installs it)");
        QVERIFY(qmtest::spinUntil([&] { return x.findWindow(QStringLiteral("panel")).has_value(); }, 5000));
        QVERIFY(x.findWindow(QStringLiteral("panel")).has_value());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(x.connected(), "no X display");
        server = std::make_unique<qm::standin::Server>();
        QVERIFY(server->listen(0) != 0);
    }

    void cleanup()
    {
        if (trayHost) {
            trayHost->terminate();
            trayHost->waitForFinished(3000);
            trayHost.reset();
        }
    }

    void withATrayCloseHidesAndTheIconBringsTheWindowBack()
    {
        startTrayHost();
        ProgramRun run({}, environment());
        const auto window = shownWindow(run);
        QVERIFY2(window, qPrintable(run.log()));
        // Signed out, the start ends on the welcome page; what it does on the way (a loaded
        // machine makes that late) stays out of the clicks below.
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(run.log()));

        // The icon sits in the tray.
        std::optional<QPoint> icon;
        QVERIFY2(qmtest::spinUntil([&] { return (icon = x.trayIcon(QStringLiteral("Quillmor"))).has_value(); }, 10000),
                 qPrintable(run.log()));

        x.requestClose(*window);
        QVERIFY(qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000));
        QVERIFY2(!x.isMapped(*window), qPrintable(run.log()));
        QVERIFY(run.isRunning());

        // A left click on the icon shows the window again.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(icon->x()), QString::number(icon->y()), QStringLiteral("click"),
                         QStringLiteral("1")}));
        QVERIFY(qmtest::spinUntil([&] { return x.isMapped(*window); }, 5000));
        QVERIFY2(x.isMapped(*window), qPrintable(run.log()));

        // Hidden again, the menu's last entry ("quit") ends the program.
        x.requestClose(*window);
        QVERIFY(qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000));
        QVERIFY(!x.isMapped(*window));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(icon->x()), QString::number(icon->y()), QStringLiteral("click"),
                         QStringLiteral("3")}));
        std::optional<QRect> menu;
        // A loaded machine takes seconds to map the menu and to end the program.
        QVERIFY2(qmtest::spinUntil([&] { return (menu = x.popupMenu(QStringLiteral("Quillmor"))).has_value(); }, 15000),
                 qPrintable(run.log()));
        // A click, not keys: the pointer reaches the shown menu whether or not it has the keyboard yet.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(menu->center().x()), QString::number(menu->bottom() - 8),
                         QStringLiteral("click"), QStringLiteral("1")}));
        QVERIFY2(run.waitForExit(20000), qPrintable(run.log()));
        QCOMPARE(run.exitCode(), 0);
    }

    // Closed to the tray, the window comes back for a link that a second start hands over:
    // shown, with the keyboard, at the link's page.
    void aLinkFromASecondStartBringsTheHiddenWindowUp()
    {
        startTrayHost();
        QProcess::execute(QStringLiteral("secret-tool"), {QStringLiteral("clear"), QStringLiteral("user"), QStringLiteral("qm.auth")});
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("tr")); // the places the sign-in clicks are for
        ProgramRun run({}, env);
        ShownWindow shown(x);
        QVERIFY(signInThroughTheForm(run, shown));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /\n"), 15000), qPrintable(run.log()));
        const auto window = shownWindow(run);
        QVERIFY(window);
        QVERIFY2(qmtest::spinUntil([&] { return x.trayIcon(QStringLiteral("Quillmor")).has_value(); }, 10000), qPrintable(run.log()));

        x.requestClose(*window);
        QVERIFY(qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000));
        QVERIFY2(!x.isMapped(*window), qPrintable(run.log()));
        QVERIFY(!x.hasInputFocus(*window));

        const qsizetype from = run.log().size();
        ProgramRun second({QStringLiteral("quillmor://sites")}, env);
        QVERIFY2(second.waitForExit(20000), qPrintable(second.log()));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(qmtest::spinUntil([&] { return x.isMapped(*window) && x.hasInputFocus(*window); }, 10000),
                 qPrintable(QStringLiteral("mapped %1, focused %2\n").arg(x.isMapped(*window)).arg(x.hasInputFocus(*window))
                            + run.log().mid(from)));
        QVERIFY2(qmtest::spinUntil(
                     [&] { return run.log().indexOf(QStringLiteral("\n[router] /sites\n"), qMax<qsizetype>(0, from - 1)) >= 0; }, 10000),
                 qPrintable(run.log().mid(from)));
    }

    void withoutATrayACloseEndsTheProgram()
    {
        ProgramRun run({}, environment());
        const auto window = shownWindow(run);
        QVERIFY2(window, qPrintable(run.log()));
        // Logged once close prevention is off.
        QVERIFY2(run.waitForLog(QStringLiteral("[desktop] tray unavailable: "), 10000), qPrintable(run.log()));
        x.requestClose(*window);
        QVERIFY2(run.waitForExit(8000), qPrintable(run.log()));
        QCOMPARE(run.exitCode(), 0);
    }
};

QM_TEST_GUILESS_MAIN(TrayE2ETest)
#include "tray_e2e_test.moc"
