// The real program under Xvfb with and without a tray host (Debian's trayer, an XEmbed
// tray): the icon, hiding on close, the icon's clicks, quitting from its menu, and a close
// that ends the program when the desktop offers no tray.
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace {

// The tray icon: a window named after the program, embedded below the tray host's panel.
std::optional<QPoint> trayIconCentre(const QString &name)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return std::nullopt;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto *netName = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, 12, "_NET_WM_NAME"), nullptr);
    const xcb_atom_t netWmName = netName ? netName->atom : XCB_ATOM_NONE;
    std::free(netName);
    const auto titleOf = [c, netWmName](xcb_window_t w) {
        QString t;
        for (const xcb_atom_t property : {netWmName, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            auto *r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
            if (r && xcb_get_property_value_length(r) > 0)
                t = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
            std::free(r);
            if (!t.isEmpty())
                break;
        }
        return t;
    };
    std::optional<QPoint> found;
    // Depth-first below the root's children: a top-level window of that name is the main window.
    std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t w, int depth) {
        auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return;
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            if (depth >= 1 && titleOf(kids[i]) == name) {
                auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
                auto *t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, kids[i], root, 0, 0), nullptr);
                auto *a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, kids[i]), nullptr);
                if (g && t && a && a->map_state == XCB_MAP_STATE_VIEWABLE)
                    found = QPoint(t->dst_x + g->width / 2, t->dst_y + g->height / 2);
                std::free(g);
                std::free(t);
                std::free(a);
            }
            if (!found)
                walk(kids[i], depth + 1);
        }
        std::free(tree);
    };
    walk(root, 0);
    xcb_disconnect(c);
    return found;
}

bool xdotool(const QStringList &args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

} // namespace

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
        qmtest::spinUntil([&] {
            window = x.findWindow(QStringLiteral("Quillmor"));
            return (window && x.isMapped(*window)) || !run.isRunning();
        }, 20000);
        return window && x.isMapped(*window) ? window : std::nullopt;
    }

    void startTrayHost()
    {
        trayHost = std::make_unique<QProcess>();
        trayHost->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        trayHost->start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                                                   QStringLiteral("right"), QStringLiteral("--widthtype"), QStringLiteral("pixel"),
                                                   QStringLiteral("--width"), QStringLiteral("120"), QStringLiteral("--height"),
                                                   QStringLiteral("24"), QStringLiteral("--transparent"), QStringLiteral("false")});
        QVERIFY2(trayHost->waitForStarted(5000), "trayer is missing (scripts/setup installs it)");
        qmtest::spinUntil([&] { return x.findWindow(QStringLiteral("panel")).has_value(); }, 5000);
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

        // The icon sits in the tray.
        std::optional<QPoint> icon;
        qmtest::spinUntil([&] { return (icon = trayIconCentre(QStringLiteral("Quillmor"))).has_value(); }, 10000);
        QVERIFY2(icon, qPrintable(run.log()));

        x.requestClose(*window);
        qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000);
        QVERIFY2(!x.isMapped(*window), qPrintable(run.log()));
        QVERIFY(run.isRunning());

        // A left click on the icon shows the window again.
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(icon->x()), QString::number(icon->y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
        qmtest::spinUntil([&] { return x.isMapped(*window); }, 5000);
        QVERIFY2(x.isMapped(*window), qPrintable(run.log()));

        // Hidden again, the menu's last entry ("quit") ends the program.
        x.requestClose(*window);
        qmtest::spinUntil([&] { return !x.isMapped(*window); }, 5000);
        QVERIFY(!x.isMapped(*window));
        QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(icon->x()), QString::number(icon->y()),
                         QStringLiteral("click"), QStringLiteral("3")}));
        QTest::qWait(600); // the menu pops up
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Up"), QStringLiteral("Return")}));
        QVERIFY2(run.waitForExit(8000), qPrintable(run.log()));
        QCOMPARE(run.exitCode(), 0);
    }

    void withoutATrayACloseEndsTheProgram()
    {
        ProgramRun run({}, environment());
        const auto window = shownWindow(run);
        QVERIFY2(window, qPrintable(run.log()));
        QVERIFY2(run.waitForLog(QStringLiteral("[desktop] tray unavailable: "), 10000), qPrintable(run.log()));
        QTest::qWait(300); // close prevention goes off right after the log line
        x.requestClose(*window);
        QVERIFY2(run.waitForExit(8000), qPrintable(run.log()));
        QCOMPARE(run.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TrayE2ETest)
#include "tray_e2e_test.moc"
