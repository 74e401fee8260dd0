// Time from the start of the program to the first frame on screen that shows the module's
// own page, against a bare Qt window program to its first frame, median of 10 runs each,
// interleaved, in one invocation. Each run has a session bus of its own (dbus-run-session)
// with its own unlocked keyring over a private home, and the clock starts when the keyring
// answers, just before the program starts. Signed out (nothing stored), the program's end
// point is the first frame that shows the welcome page; with a stored session (signed in
// once by bench_session_seed, against one stand-in) it is the first frame that shows the
// overview's data. The host's own first paint comes before the module has built anything
// and is no end point. Then, signed in, the program idle on the overview and on the assistant
// page (a click on the sidebar's entry opens it, xdotool). Last, idle on the welcome page (signed out): the share
// of a core it uses while nothing happens, against the bare window doing the same; then
// the same with the window closed to the tray (a tray host, Debian's trayer, beside each
// run) and hidden. Needs a display (Xvfb) without a window manager.
#include "bench_wait.h"
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Starts a session bus's unlocked keyring.
const char *const kUnlockKeyring = R"(
echo -n bench | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
for i in $(seq 1 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
  sleep 0.05
done
)";
// The keyring, then says so and runs the program.
const QString kKeyringThenRun = QString::fromLatin1(kUnlockKeyring) + QStringLiteral("echo \"[bench] keyring ready\"\nexec \"$@\"");

// Ends a run's process group (the bus runner, its bus, a keyring and the program) at once.
void endGroup(QProcess &p)
{
    if (const qint64 pid = p.processId(); pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    p.waitForFinished(3000);
}

// The time from "[bench] keyring ready" to `marker`, the program run on a bus and keyring
// of its own in `env`.
double timeWithKeyring(const QString &program, const QProcessEnvironment &env, const QByteArray &marker)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), kKeyringThenRun, QStringLiteral("_"), program});
    QElapsedTimer wait, clock;
    wait.start();
    QByteArray out;
    double ms = -1;
    bool started = false;
    while (wait.elapsed() < 30000) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            break;
        out += p.readAll();
        static const QByteArray ready = "[bench] keyring ready";
        if (!started && out.contains(ready)) {
            clock.start();
            started = true;
            out = out.mid(out.indexOf(ready) + ready.size());
        }
        if (started && out.contains(marker)) {
            ms = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    endGroup(p);
    if (ms < 0) {
        std::fprintf(stderr, "%s\n%s did not reach \"%s\" within 30 s\n", out.right(2000).constData(), qPrintable(program),
                     marker.constData());
        bench::fail("a stored-session run never reached its end point");
    }
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// "min / median / max" of the runs, each with `decimals`.
std::string spread(std::vector<double> v, int decimals = 1)
{
    std::sort(v.begin(), v.end());
    const auto f = [decimals](double x) { return QString::number(x, 'f', decimals); };
    return QStringLiteral("%1 / %2 / %3").arg(f(v.front()), f(median(v)), f(v.back())).toStdString();
}

// The program's home and XDG folders in `h`.
void usePrivateHome(QProcessEnvironment &env, const QString &h)
{
    for (const char *dir : {"config", "data", "cache", "runtime"})
        QDir().mkpath(h + QLatin1Char('/') + QLatin1String(dir));
    QFile::setPermissions(h + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert(QStringLiteral("HOME"), h);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), h + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), h + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), h + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), h + QStringLiteral("/runtime"));
}

bool isMapped(xcb_connection_t *c, xcb_window_t w)
{
    auto *attrs = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(attrs);
    return viewable;
}

// The largest mapped top-level window on `c` (the display has no other window of that size:
// the tray host's is a small panel), or 0.
xcb_window_t largestWindow(xcb_connection_t *c)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_window_t window = 0;
    int largest = 0;
    if (auto *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr)) {
        const xcb_window_t *kids = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            auto *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, kids[i]), nullptr);
            const int area = g ? g->width * g->height : 0;
            std::free(g);
            if (area > largest && isMapped(c, kids[i])) {
                largest = area;
                window = kids[i];
            }
        }
        std::free(tree);
    }
    return window;
}

// Clicks at `x`, `y` in the main window, as a user does (xdotool).
bool clickInMainWindow(int x, int y)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
        return false;
    const xcb_window_t window = largestWindow(c);
    xcb_disconnect(c);
    return window
        && QProcess::execute(QStringLiteral("xdotool"),
                             {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window), QString::number(x),
                              QString::number(y), QStringLiteral("click"), QStringLiteral("1")})
        == 0;
}

// Asks the largest mapped top-level window to close, as a window manager's close button does,
// and waits until it is no longer mapped. False when there was none or it stayed.
bool closeMainWindow()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c))
        return false;
    const auto atom = [c](const char *name) {
        auto *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const auto mapped = [c](xcb_window_t w) { return isMapped(c, w); };
    const xcb_window_t window = largestWindow(c);
    bool closed = false;
    if (window) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = atom("WM_PROTOCOLS");
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        xcb_flush(c);
        for (int i = 0; i < 100 && !closed; ++i) {
            QThread::msleep(50);
            closed = !mapped(window);
        }
    }
    xcb_disconnect(c);
    return closed;
}

enum class Shown { onScreen, hiddenToTray };

// How an idle run starts and when it is settled.
struct IdleRun {
    Shown shown = Shown::onScreen;
    bool keyring = false;                               // an unlocked keyring on its bus
    QByteArray marker = "[host] first frame on screen"; // then three seconds
    // Then a click at this point of the window (when not null), and the first frame on
    // screen of the page it opens (then the three seconds).
    QPoint click = {};
    QByteArray clickMarker = {};
};

struct Idle {
    double share = -1; // percent of one core
    long rssKiB = 0;   // resident memory at the end
    long anonKiB = 0;  // of it anonymous (heap, stacks)
};

// The share of one core (percent) the program used over `seconds`, from three seconds after
// its marker (and, hidden, two more after its window closed to the tray): user and system
// time of the process, read from /proc; and its resident memory at the end.
Idle idleOf(const QString &program, QProcessEnvironment env, double seconds, const IdleRun &how = {})
{
    const char *const kSayPidThenRun = R"(echo "[bench] pid $$"; exec "$@")";
    const QString keyringSayPidThenRun = QString::fromLatin1(kUnlockKeyring) + QString::fromLatin1(kSayPidThenRun);
    // The tray host first: the program looks for a tray when it starts.
    const char *const kTrayThenRun = R"(
trayer --edge top --align right --widthtype pixel --width 120 --height 24 --transparent false >/dev/null 2>&1 &
for i in $(seq 1 100); do xdotool search --name '^panel$' >/dev/null 2>&1 && break; sleep 0.05; done
echo "[bench] pid $$"; exec "$@")";
    const QString script = how.shown == Shown::hiddenToTray ? QString::fromLatin1(kTrayThenRun)
        : how.keyring                                       ? keyringSayPidThenRun
                                                            : QString::fromLatin1(kSayPidThenRun);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([] { ::setsid(); });
    p.start(QStringLiteral("dbus-run-session"),
            {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), script, QStringLiteral("_"), program});
    static const QRegularExpression pidLine(QStringLiteral("\\[bench\\] pid (\\d+)"));
    QByteArray out;
    QElapsedTimer wait;
    wait.start();
    long pid = 0;
    bool painted = false;
    while (wait.elapsed() < 30000 && !(pid && painted)) {
        if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
            break;
        out += p.readAll();
        if (const auto m = pidLine.match(QString::fromLatin1(out)); m.hasMatch())
            pid = m.captured(1).toLong();
        painted = out.contains(how.marker);
    }
    const auto cpuTicks = [pid] {
        QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return -1.0;
        const QByteArray stat = f.readAll();
        // The fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toDouble() + fields[12].toDouble() : -1.0;
    };
    const auto statusKiB = [pid](const QByteArray &field) {
        QFile f(QStringLiteral("/proc/%1/status").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            return 0L;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (line.startsWith(field + ':'))
                return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLong();
        return 0L;
    };
    Idle idle;
    bool ready = pid && painted;
    if (ready && !how.click.isNull()) {
        ready = clickInMainWindow(how.click.x(), how.click.y());
        while (ready && wait.elapsed() < 30000 && !out.contains(how.clickMarker)) {
            if (!p.waitForReadyRead(100) && p.state() == QProcess::NotRunning)
                break;
            out += p.readAll();
        }
        ready = out.contains(how.clickMarker);
    }
    if (ready) {
        QThread::msleep(3000);
        if (how.shown == Shown::hiddenToTray) {
            ready = closeMainWindow();
            QThread::msleep(2000);
        }
    }
    if (ready) {
        const double before = cpuTicks();
        QElapsedTimer clock;
        clock.start();
        QThread::msleep(qint64(seconds * 1000));
        const double after = cpuTicks();
        if (before >= 0 && after >= 0)
            idle.share = (after - before) / double(sysconf(_SC_CLK_TCK)) / (clock.nsecsElapsed() / 1e9) * 100;
        idle.rssKiB = statusKiB("VmRSS");
        idle.anonKiB = statusKiB("RssAnon");
    }
    endGroup(p);
    if (idle.share < 0) {
        std::fprintf(stderr, "%s\n%s: no idle figure\n", out.right(2000).constData(), qPrintable(program));
        bench::fail("an idle run did not reach its marker, or did not stay running with its window hidden");
    }
    return idle;
}

double idleShare(const QString &program, const QProcessEnvironment &env, double seconds, const IdleRun &how = {})
{
    return idleOf(program, env, seconds, how).share;
}

// Signed in with the stored session: idle on the overview and the resident memory there,
// each against the bare window.
void signedIn(const QDir &bin, const QString &bare, const QProcessEnvironment &stored)
{
    const QString program = bin.filePath(QStringLiteral("quillmor"));
    const IdleRun overview{.keyring = true, .marker = "[overview] first data frame on screen"};
    // The sidebar's assistant entry, second under the account switcher.
    const IdleRun assistant{
        .keyring = true, .marker = overview.marker, .click = QPoint(84, 118), .clickMarker = "[assistant] first frame on screen"};
    std::vector<double> onOverview, onAssistant, base, rss, anon, baseRss, baseAnon;
    for (int i = 0; i < 3; ++i) {
        const Idle b = idleOf(bare, stored, 5, {.keyring = true});
        base.push_back(b.share);
        baseRss.push_back(b.rssKiB / 1024.0);
        baseAnon.push_back(b.anonKiB / 1024.0);
        const Idle o = idleOf(program, stored, 5, overview);
        onOverview.push_back(o.share);
        rss.push_back(o.rssKiB / 1024.0);
        anon.push_back(o.anonKiB / 1024.0);
        onAssistant.push_back(idleShare(program, stored, 5, assistant));
    }
    // Each figure as min / median / max of the runs.
    std::vector<double> ratio, anonRatio;
    for (size_t i = 0; i < rss.size(); ++i) {
        ratio.push_back(rss[i] / baseRss[i]);
        anonRatio.push_back(anon[i] / baseAnon[i]);
    }
    std::printf("idle: signed in on the overview, share of one core over 5 s  quillmor %s %%, bare Qt window %s %% "
                "(aim: none)\n",
                spread(onOverview).c_str(), spread(base).c_str());
    std::printf("idle: signed in on the assistant page, share of one core over 5 s  quillmor %s %%, bare Qt window %s %% "
                "(aim <= 0.5 %%)\n",
                spread(onAssistant).c_str(), spread(base).c_str());
    std::printf("memory: signed in on the overview, resident  quillmor %s MB, bare Qt window %s MB, ratio %s (aim <= 1.6); "
                "anonymous %s MB against %s MB, ratio %s\n",
                spread(rss).c_str(), spread(baseRss).c_str(), spread(ratio, 2).c_str(), spread(anon).c_str(), spread(baseAnon).c_str(),
                spread(anonRatio, 2).c_str());
    std::fflush(stdout);
}

void idleOnWelcome(const QDir &bin, const QString &bare, const QProcessEnvironment &stored)
{
    // A home of its own with nothing stored: the program opens on the welcome page.
    QTemporaryDir home;
    QProcessEnvironment env = stored;
    usePrivateHome(env, home.path());
    std::vector<double> ours, base;
    for (int i = 0; i < 3; ++i) {
        base.push_back(idleShare(bare, env, 5));
        ours.push_back(idleShare(bin.filePath(QStringLiteral("quillmor")), env, 5));
    }
    std::printf("idle: welcome page, share of one core over 5 s  quillmor %s %%, bare Qt window %s %% (aim <= 2 %%)\n",
                spread(ours).c_str(), spread(base).c_str());
    std::fflush(stdout);
    ours.clear();
    base.clear();
    for (int i = 0; i < 3; ++i) {
        base.push_back(idleShare(bare, env, 5, {.shown = Shown::hiddenToTray}));
        ours.push_back(idleShare(bin.filePath(QStringLiteral("quillmor")), env, 5, {.shown = Shown::hiddenToTray}));
    }
    std::printf("idle: hidden to the tray from the welcome page, share of one core over 5 s  quillmor %s %%, "
                "bare Qt window %s %% (aim: none)\n",
                spread(ours).c_str(), spread(base).c_str());
    std::fflush(stdout);
}

// With `idleOnly`, only the idle and memory figures; with `startOnly`, only the start-up ones.
void startUp(const QDir &bin, const QString &bare, bool idleOnly, bool startOnly)
{
    QTemporaryDir home;
    QProcess standin;
    standin.start(bin.filePath(QStringLiteral("quillmor-standin")),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")});
    static const QRegularExpression listening(QStringLiteral("listening on (http://\\S+)"));
    QString said, origin;
    QElapsedTimer waited;
    waited.start();
    while (origin.isEmpty() && waited.elapsed() < 10000) {
        standin.waitForReadyRead(100);
        said += QString::fromUtf8(standin.readAllStandardOutput());
        if (const auto m = listening.match(said); m.hasMatch())
            origin = m.captured(1);
    }
    if (!home.isValid() || origin.isEmpty())
        bench::fail("no stand-in or no private home");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    usePrivateHome(env, home.path());
    env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), origin);
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // The seed ends by itself once the session is stored; its exit is the marker.
    {
        QProcess seed;
        seed.setProcessEnvironment(env);
        seed.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        seed.start(QStringLiteral("dbus-run-session"),
                   {QStringLiteral("--"), QStringLiteral("bash"), QStringLiteral("-c"), kKeyringThenRun, QStringLiteral("_"),
                    bin.filePath(QStringLiteral("bench_session_seed"))});
        if (!seed.waitForFinished(60000) || seed.exitCode() != 0)
            bench::fail("the session could not be stored");
    }
    std::vector<double> ours, base;
    if (idleOnly) {
        signedIn(bin, bare, env);
        idleOnWelcome(bin, bare, env);
        standin.kill();
        standin.waitForFinished(3000);
        return;
    }
    {
        // A home of its own with an empty keyring: the program opens on the welcome page.
        QTemporaryDir signedOutHome;
        QProcessEnvironment signedOut = env;
        usePrivateHome(signedOut, signedOutHome.path());
        for (int i = 0; i < 10; ++i) {
            base.push_back(timeWithKeyring(bare, signedOut, "[host] first frame on screen"));
            ours.push_back(timeWithKeyring(bin.filePath(QStringLiteral("quillmor")), signedOut, "[welcome] first frame on screen"));
        }
        const double o = median(ours), b = median(base);
        std::printf("start-up: signed out to the welcome page's first frame  quillmor %7.1f ms, bare Qt window %7.1f ms, "
                    "ratio %.2f (aim <= 1.3)\n",
                    o, b, o / b);
        std::fflush(stdout);
    }
    ours.clear();
    base.clear();
    for (int i = 0; i < 10; ++i) {
        base.push_back(timeWithKeyring(bare, env, "[host] first frame on screen"));
        ours.push_back(timeWithKeyring(bin.filePath(QStringLiteral("quillmor")), env, "[overview] first data frame on screen"));
    }
    const double o = median(ours), b = median(base);
    std::printf("start-up: stored session to the overview's first data frame  quillmor %7.1f ms, bare Qt window %7.1f ms, "
                "ratio %.2f (aim <= 2.0)\n",
                o, b, o / b);
    std::fflush(stdout);
    if (startOnly) {
        standin.kill();
        standin.waitForFinished(3000);
        return;
    }
    signedIn(bin, bare, env);
    idleOnWelcome(bin, bare, env);
    standin.kill();
    standin.waitForFinished(3000);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QDir bin(QCoreApplication::applicationDirPath());
    // "idle": only the idle and memory figures, for a quick look at them; "start": only the
    // start-up figures.
    startUp(bin, bin.filePath(QStringLiteral("bench_bare_window")), app.arguments().contains(QStringLiteral("idle")),
            app.arguments().contains(QStringLiteral("start")));
    return 0;
}
