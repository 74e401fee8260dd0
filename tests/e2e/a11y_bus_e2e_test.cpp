// The real program on the real accessibility bus: a client of the bus, as a screen reader
// is one, goes to every route of the route table by pressing what the pages offer (the
// sidebar on the desktop, the tab bar and the More page in the narrow layout) and walks
// each page. It fails on a control without a name, an object whose role the bus calls
// "unknown", a label or image with no text, and on a painted text widget whose text the
// bus does not give. After every navigation the keyboard must be inside the new page; on
// the desktop each route's Tab cycle is counted and must stop on controls only; Tab must
// stay inside a dialog or sheet; the keyboard's tab is the selected one. The narrow layout
// comes from resizing the window from outside: with no window manager, the program's
// minimum size binds nobody.
#include "test_main.h"
#include "app/routes.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {

QString t(const char *key) { return englishText(QString::fromLatin1(key)); }

bool acts(const QString &role)
{
    static const QStringList roles{QStringLiteral("push button"),  QStringLiteral("toggle button"), QStringLiteral("check box"),
                                   QStringLiteral("radio button"), QStringLiteral("link"),          QStringLiteral("page tab"),
                                   QStringLiteral("entry"),        QStringLiteral("password text"), QStringLiteral("combo box"),
                                   QStringLiteral("menu item"),    QStringLiteral("spin button"),   QStringLiteral("slider")};
    return roles.contains(role);
}

QStringList audit(const QList<atspi::Node> &nodes, const QString &where)
{
    QStringList faults;
    for (const atspi::Node &n : nodes) {
        const QString what = QStringLiteral("%1: %2 \"%3\"").arg(where, n.role, n.name);
        if (acts(n.role) && n.name.trimmed().isEmpty())
            faults << QStringLiteral("unnamed control ") + what;
        if (n.role == QLatin1String("unknown"))
            faults << QStringLiteral("unknown role ") + what;
        if ((n.role == QLatin1String("label") || n.role == QLatin1String("image")) && n.name.trimmed().isEmpty()
            && n.text.trimmed().isEmpty())
            faults << QStringLiteral("no text ") + what;
        if (n.role == QLatin1String("label") && !n.text.isEmpty() && !n.name.isEmpty() && n.text != n.name)
            faults << QStringLiteral("label text differs from its name ") + what;
    }
    return faults;
}

// A loading placeholder is on the bus as a busy animation.
bool loading(const QList<atspi::Node> &nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](const atspi::Node &n) { return n.role == QLatin1String("animation"); });
}

void typeText(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text}); }
void key(const QString &name) { xdotool({QStringLiteral("key"), name}); }

// The route patterns of the table ("/sites/:id/issues/:code").
QStringList patterns(const QList<qm::router::RouteNode> &nodes, const QString &parent = QString())
{
    QStringList out;
    for (const auto &n : nodes) {
        if (n.kind != qm::router::RouteNode::Kind::page) {
            out << patterns(n.children, parent);
            continue;
        }
        const QString path = n.path.startsWith(QLatin1Char('/')) ? n.path : parent + QLatin1Char('/') + n.path;
        out << path << patterns(n.children, path == QLatin1String("/") ? QString() : path);
    }
    return out;
}

bool matches(const QString &pattern, const QString &path)
{
    const QStringList p = pattern.split(QLatin1Char('/')), s = path.split(QLatin1Char('/'));
    if (p.size() != s.size())
        return false;
    for (qsizetype i = 0; i < p.size(); ++i)
        if (!p[i].startsWith(QLatin1Char(':')) && p[i] != s[i])
            return false;
    return true;
}

// The `to` of a step after which the dialog or sheet over the page has closed.
const QString kClosed = QStringLiteral("(closed)");

// The objects of one subtree of a walk: the node at `at` and those below it.
QList<atspi::Node> subtree(const QList<atspi::Node> &nodes, qsizetype at)
{
    QList<atspi::Node> out;
    if (at < 0 || at >= nodes.size())
        return out;
    out << nodes[at];
    for (qsizetype i = at + 1; i < nodes.size() && nodes[i].depth > nodes[at].depth; ++i)
        out << nodes[i];
    return out;
}

bool holds(const QList<atspi::Node> &nodes, const atspi::Ref &ref)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const atspi::Node &n) { return n.ref == ref; });
}

// Roles of what only holds other objects: never a Tab stop.
bool container(const QString &role)
{
    static const QStringList roles{QStringLiteral("filler"), QStringLiteral("scroll pane"), QStringLiteral("frame"),
                                   QStringLiteral("window"), QStringLiteral("viewport"),    QStringLiteral("redundant object")};
    return roles.contains(role);
}

// One move of the walk: press the control of that name (empty: the Escape key), then the
// program is at `to` (empty: a dialog opens over the page; kClosed: it has closed).
struct Step {
    QString press;
    QString to;
    QString role = {}; // only a control of this role (the dialog's button, not the row of the same name)
};

const QString kSite = QStringLiteral("/sites/5e1a00000005");

// What a reader must find on some pages: where this platform cannot notify, the push page's
// device switch reads off and unavailable; the desktop's settings hub leads to the web pages
// that only the narrow layout's More tab has otherwise.
QStringList pageFacts(const QList<atspi::Node> &nodes, const QString &where, bool sidebar)
{
    QStringList faults;
    const auto named = [&](const QString &name, const QString &role) {
        for (const atspi::Node &n : nodes)
            if (n.role == role && (n.name == name || n.name.startsWith(name + QStringLiteral(", "))))
                return std::optional<atspi::Node>(n);
        return std::optional<atspi::Node>();
    };
    if (where == QLatin1String("/settings/push")) {
        const auto device = named(t("settings.pushDevice"), QStringLiteral("check box"));
        if (!device)
            faults << where + QStringLiteral(": no device switch");
        else if (device->checked || device->enabled)
            faults << where
                    + QStringLiteral(": the device switch reads %1 and %2 where nothing can notify")
                          .arg(device->checked ? "on" : "off", device->enabled ? "enabled" : "disabled");
    }
    if (where == QLatin1String("/settings") && sidebar)
        for (const char *key : {"more.openPanel", "more.help", "more.support", "more.privacy", "more.terms"})
            if (!named(t(key), QStringLiteral("list item")))
                faults << where + QStringLiteral(": no row \"%1\"").arg(t(key));
    return faults;
}

// A pushed page and back again.
QList<Step> andBack(const QString &press, const QString &to, const QString &from) { return {{press, to}, {t("common.back"), from}}; }

// What a site offers: its issues and the fix, every section, a keyword and a content item.
QList<Step> siteSteps(bool sidebar)
{
    QList<Step> s{{QStringLiteral("Mixed content on HTTPS pages"), kSite + QStringLiteral("/issues/mixed_content")},
                  {t("fix.cta"), QStringLiteral("/fix/5e1a00000005/mixed_content")},
                  {t("common.back"), kSite + QStringLiteral("/issues/mixed_content")},
                  {t("common.back"), kSite}};
    const QList<std::pair<const char *, const char *>> sections{{"keywords.title", "/keywords"},       {"traffic.title", "/traffic"},
                                                                {"content.title", "/content"},         {"backlinks.title", "/backlinks"},
                                                                {"competitors.title", "/competitors"}, {"geo.title", "/geo"},
                                                                {"monitors.title", "/monitors"},       {"local.title", "/local"}};
    for (const auto &[title, path] : sections) {
        const QString at = kSite + QString::fromLatin1(path);
        s << Step{t(title), at};
        if (at.endsWith(QLatin1String("/keywords")))
            s << andBack(QStringLiteral("lojistik firması"), at + QStringLiteral("/kw_atlas_1"), at);
        if (at.endsWith(QLatin1String("/content")))
            s << andBack(QStringLiteral("Draft E-E-A-T 68 Hakkımızda sayfasının yeniden yazımı"), at + QStringLiteral("/c0de00050001"), at);
        // In the narrow layout the sections are rows of the site's page.
        if (!sidebar)
            s << Step{t("common.back"), kSite};
    }
    return s;
}

QList<Step> settingsSteps()
{
    const QString hub = QStringLiteral("/settings");
    QList<Step> s;
    s << andBack(t("settings.profile"), hub + QStringLiteral("/profile"), hub)
      << andBack(t("settings.email"), hub + QStringLiteral("/email"), hub)
      << andBack(t("settings.password"), hub + QStringLiteral("/password"), hub)
      << andBack(t("settings.sessions"), hub + QStringLiteral("/sessions"), hub)
      << andBack(t("settings.push"), hub + QStringLiteral("/push"), hub)
      << andBack(t("releases.title"), hub + QStringLiteral("/releases"), hub);
    s << Step{t("deleteAccount.title"), hub + QStringLiteral("/delete-account")} << Step{QString(), hub};
    s << Step{t("settings.language"), QString()} << Step{QString(), kClosed};
    return s;
}

// Signed in as the demo account, at "/": every page, ending signed out through the hub.
QList<Step> signedInSteps(bool sidebar)
{
    const QString org = QStringLiteral("Anadolu Dijital Ajans");
    QList<Step> s;
    if (sidebar) {
        s << Step{t("assistant.brand"), QStringLiteral("/assistant")} << Step{t("tabs.todo"), QStringLiteral("/todo")}
          << Step{t("tabs.notifications"), QStringLiteral("/notifications")}
          << andBack(t("settings.push"), QStringLiteral("/settings/push"), QStringLiteral("/notifications"))
          << Step{t("desktop.nav.allSites"), QStringLiteral("/sites")}
          << andBack(t("sites.add"), QStringLiteral("/sites/new"), QStringLiteral("/sites"))
          << Step{QStringLiteral("Atlas Lojistik"), kSite} << siteSteps(true);
        for (const auto &[title, path] : QList<std::pair<const char *, const char *>>{{"leads.title", "/leads"},
                                                                                      {"reports.title", "/reports"},
                                                                                      {"social.title", "/social"},
                                                                                      {"connect.title", "/connect"},
                                                                                      {"members.title", "/members"},
                                                                                      {"billing.title", "/billing"}})
            s << Step{t(title), QString::fromLatin1(path)};
        s << Step{org, QStringLiteral("/org-switcher")} << Step{QString(), QStringLiteral("/billing")};
        s << Step{t("settings.title"), QStringLiteral("/settings")} << settingsSteps();
    } else {
        s << Step{t("tabs.todo"), QStringLiteral("/todo")} << Step{t("tabs.notifications"), QStringLiteral("/notifications")}
          << andBack(t("settings.push"), QStringLiteral("/settings/push"), QStringLiteral("/notifications"))
          << Step{t("tabs.sites"), QStringLiteral("/sites")}
          << andBack(t("sites.add"), QStringLiteral("/sites/new"), QStringLiteral("/sites"))
          << Step{QStringLiteral("Atlas Lojistik"), kSite} << siteSteps(false) << Step{t("common.back"), QStringLiteral("/sites")}
          << Step{t("tabs.more"), QStringLiteral("/more")};
        // The assistant has no back control of its own: the More tab leads back.
        s << Step{t("assistant.brand"), QStringLiteral("/assistant")} << Step{t("tabs.more"), QStringLiteral("/more")};
        for (const auto &[title, path] : QList<std::pair<const char *, const char *>>{{"leads.title", "/leads"},
                                                                                      {"reports.title", "/reports"},
                                                                                      {"social.title", "/social"},
                                                                                      {"members.title", "/members"},
                                                                                      {"billing.title", "/billing"}})
            s << andBack(t(title), QString::fromLatin1(path), QStringLiteral("/more"));
        s << Step{org, QStringLiteral("/org-switcher")} << Step{QString(), QStringLiteral("/more")};
        s << Step{QStringLiteral("Derya Aksoy"), QStringLiteral("/settings")} << settingsSteps();
    }
    s << Step{t("auth.signOut"), QString()} << Step{t("auth.signOut"), QStringLiteral("/welcome"), QStringLiteral("push button")};
    return s;
}

} // namespace

class A11yBusE2ETest : public E2ETest {
    Q_OBJECT
    // The program against the stand-in, in English, on the accessibility bus.
    QProcessEnvironment programEnvironment() const { return ProgramRun::onTheBus(m_origin); }
    static std::optional<atspi::Ref> programOnBus(atspi::Client &bus)
    {
        std::optional<atspi::Ref> app;
        (void)qmtest::spinUntil([&] { return (app = bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000);
        return app;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startService()); }

    void cleanupTestCase() { stopService(); }

    void everyRouteOverTheBus_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("desktop 1360") << 1360;
        QTest::newRow("narrow 880") << 880;
    }

    void everyRouteOverTheBus()
    {
        QFETCH(int, width);
        const bool sidebar = width >= 900;
        onService([&] { m_standin->reset(); });
        ProgramRun run({}, programEnvironment());
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(run.log()));

        X11Probe x;
        QVERIFY(x.connected());
        std::optional<xcb_window_t> window;
        QVERIFY(qmtest::spinUntil([&] { return (window = x.findWindow(QStringLiteral("Quillmor"))).has_value(); }, 10000));
        if (x.geometry(*window).width() != width) {
            x.resize(*window, {width, 860});
            QVERIFY2(qmtest::spinUntil([&] { return x.geometry(*window).width() == width; }, 5000),
                     qPrintable(QStringLiteral("the window stays %1 px wide").arg(x.geometry(*window).width())));
        }

        atspi::Client bus;
        QVERIFY2(bus.connected(), "no accessibility bus");
        const std::optional<atspi::Ref> app = programOnBus(bus);
        QVERIFY2(app, "the program is not on the accessibility bus");
        QVERIFY2(bus.listen({QStringLiteral("object:state-changed:focused")}), "the registry takes no listener");

        QStringList faults;
        QStringList walked;
        QList<atspi::Node> nodes;
        // The page as a reader meets it once its data is in: no loading placeholder left.
        const auto look = [&](const QString &where) {
            const bool settled = qmtest::spinUntil([&] { return !loading(nodes = bus.walk(*app)); }, 8000);
            if (!settled)
                faults << where + QStringLiteral(": still loading after 8 s");
            faults << audit(nodes, QStringLiteral("%1 @%2").arg(where).arg(width));
            faults << pageFacts(nodes, where, sidebar);
            walked << where;
        };
        const auto pressNamed = [&](const QString &name, const QString &role) {
            for (const atspi::Node &n : nodes) {
                const bool pressable = role.isEmpty() ? (n.role == QLatin1String("push button") || n.role == QLatin1String("list item")
                                                         || n.role == QLatin1String("page tab") || n.role == QLatin1String("link"))
                                                      : n.role == role;
                if (pressable
                    && (n.name == name || n.name.startsWith(name + QStringLiteral(", ")) || n.name.startsWith(name + QLatin1Char(' '))))
                    return bus.press(n);
            }
            return false;
        };
        // The object the program says took the keyboard after event `from`: the last one of a
        // burst, none when the keyboard did not move.
        const auto focusAfter = [&](qsizetype from, int ms) -> std::optional<atspi::Node> {
            const auto last = [&]() -> std::optional<atspi::Ref> {
                std::optional<atspi::Ref> got;
                for (qsizetype i = from; i < bus.events().size(); ++i)
                    if (bus.events()[i].state == QLatin1String("focused") && bus.events()[i].on)
                        got = bus.events()[i].ref;
                return got;
            };
            // The burst is over once the object the last event names says it has the keyboard
            // and no later event came in meanwhile: the program sends its events before its
            // answer to the read, so those of the burst are in by the next turn.
            std::optional<atspi::Ref> steady;
            atspi::Node node;
            const bool over = qmtest::spinUntil(
                [&] {
                    const std::optional<atspi::Ref> at = last();
                    if (at && steady && *at == *steady)
                        return true;
                    steady.reset();
                    if (at && (node = bus.read(*at)).focused)
                        steady = at;
                    return false;
                },
                ms);
            if (over)
                return node;
            if (const std::optional<atspi::Ref> at = last())
                return bus.read(*at);
            return std::nullopt;
        };
        const auto keyFocus = [&](const QString &name) {
            const qsizetype from = bus.events().size();
            key(name);
            return focusAfter(from, 1500);
        };
        // Tab round the window (or the dialog `scope`) back to the first stop: the number of
        // stops; each must be a control, inside the scope.
        const auto tabCycle = [&](const QString &where, const QList<atspi::Node> &scope, std::optional<atspi::Node> *firstStop) {
            // A long list makes a long cycle: past this many stops it is only reported.
            constexpr int kMaxStops = 80;
            const std::optional<atspi::Node> first = keyFocus(QStringLiteral("Tab"));
            if (firstStop)
                *firstStop = first;
            if (!first) {
                faults << where + QStringLiteral(": Tab takes the keyboard nowhere");
                return 0;
            }
            std::optional<atspi::Node> at = first;
            for (int n = 1; n <= kMaxStops; ++n) {
                if (container(at->role))
                    faults << QStringLiteral("%1: Tab stops on the container %2 \"%3\"").arg(where, at->role, at->name);
                if (!scope.isEmpty() && !holds(scope, at->ref))
                    faults << QStringLiteral("%1: Tab leaves the dialog for %2 \"%3\"").arg(where, at->role, at->name);
                at = keyFocus(QStringLiteral("Tab"));
                if (!at) {
                    faults << QStringLiteral("%1: Tab stops moving after %2 stops").arg(where).arg(n);
                    return n;
                }
                if (at->ref == first->ref)
                    return n;
            }
            return -kMaxStops;
        };
        // After a navigation the keyboard is inside the new page: on its frame (named after
        // its title) or on one of its controls (a page without the frame: on a control). The
        // framed page's objects, or none.
        const auto focusInPage = [&](const QString &where) {
            qsizetype f = -1;
            (void)qmtest::spinUntil(
                [&] {
                    nodes = bus.walk(*app);
                    const auto it = std::find_if(nodes.begin(), nodes.end(), [](const atspi::Node &n) { return n.focused; });
                    f = it == nodes.end() ? -1 : it - nodes.begin();
                    return f >= 0;
                },
                3000);
            if (f < 0) {
                faults << where + QStringLiteral(": nothing has the keyboard after the navigation");
                return QList<atspi::Node>();
            }
            qsizetype page = -1;
            int depth = nodes[f].depth + 1;
            for (qsizetype i = f; i >= 0; --i)
                if (nodes[i].depth < depth) {
                    depth = nodes[i].depth;
                    if (nodes[i].role == QLatin1String("panel"))
                        page = i;
                }
            if (page < 0) {
                if (!(acts(nodes[f].role) || nodes[f].role == QLatin1String("text")) || nodes[f].name.isEmpty())
                    faults << QStringLiteral("%1: the keyboard is outside the page, on %2 \"%3\"").arg(where, nodes[f].role, nodes[f].name);
                return QList<atspi::Node>();
            }
            return subtree(nodes, page);
        };
        QSet<QString> counted;
        QStringList cycles;
        // Desktop: each route's Tab cycle once; the first Tab from the page's frame enters the page.
        const auto countCycle = [&](const QString &where, const QList<atspi::Node> &page) {
            if (!sidebar || counted.contains(where))
                return;
            counted.insert(where);
            const bool onFrame = !page.isEmpty() && page.first().focused;
            std::optional<atspi::Node> first;
            const int stops = tabCycle(where, {}, &first);
            cycles << (stops < 0 ? QStringLiteral("%1 more than %2").arg(where).arg(-stops)
                                 : QStringLiteral("%1 %2").arg(where).arg(stops));
            if (onFrame && first && !holds(page, first->ref))
                faults << QStringLiteral("%1: the first Tab leaves the page for %2 \"%3\"").arg(where, first->role, first->name);
        };
        // The keyboard on a tab list: the tab it is on is the selected one, and Right moves both.
        bool tabsChecked = false;
        const auto tabsFollowTheKeys = [&](const QString &where) {
            tabsChecked = true;
            std::optional<atspi::Node> at;
            for (int i = 0; i < 80 && !(at && at->role == QLatin1String("page tab")); ++i) {
                at = keyFocus(QStringLiteral("Tab"));
                if (at && at->role == QLatin1String("page tab list")) {
                    faults << where + QStringLiteral(": the keyboard is on the tab list \"") + at->name
                            + QStringLiteral("\", not on a tab");
                    return;
                }
            }
            if (!at || at->role != QLatin1String("page tab")) {
                faults << where + QStringLiteral(": no tab takes the keyboard");
                return;
            }
            if (!at->selected)
                faults << where + QStringLiteral(": the tab with the keyboard \"") + at->name + QStringLiteral("\" is not selected");
            const std::optional<atspi::Node> next = keyFocus(QStringLiteral("Right"));
            if (!next || next->role != QLatin1String("page tab") || next->name == at->name) {
                faults << where + QStringLiteral(": Right does not take the keyboard to the next tab");
                return;
            }
            if (!qmtest::spinUntil([&] { return bus.read(next->ref).selected; }, 3000))
                faults << where + QStringLiteral(": the tab with the keyboard \"") + next->name + QStringLiteral("\" is not selected");
        };
        const auto arrivals = [&](const QString &path) {
            const QString log = run.log(), line = QStringLiteral("[router] ") + path;
            return log.count(line + QLatin1Char('\n')) + log.count(line + QLatin1Char('?'));
        };
        const auto go = [&](const Step &step) {
            const qsizetype before = arrivals(step.to);
            if (step.press.isEmpty())
                key(QStringLiteral("Escape"));
            else if (!pressNamed(step.press, step.role)) {
                QStringList offered;
                for (const atspi::Node &n : nodes)
                    if (!n.actions.isEmpty())
                        offered << n.role + QLatin1Char(':') + n.name;
                return QStringLiteral("nothing named \"%1\" on %2; offered: %3")
                    .arg(step.press, walked.value(walked.size() - 1), offered.mid(offered.size() - 12).join(QStringLiteral(" | ")));
            }
            const auto dialogAt = [&] {
                nodes = bus.walk(*app);
                const auto it =
                    std::find_if(nodes.begin(), nodes.end(), [](const atspi::Node &n) { return n.role == QLatin1String("dialog"); });
                return it == nodes.end() ? qsizetype(-1) : qsizetype(it - nodes.begin());
            };
            const QString under = walked.value(walked.size() - 1).section(QStringLiteral(" ("), 0, 0);
            if (step.to == kClosed) {
                if (!qmtest::spinUntil([&] { return dialogAt() < 0; }, 5000))
                    return QStringLiteral("Escape left the dialog over %1 open").arg(under);
                focusInPage(under + QStringLiteral(" (dialog closed)"));
                return QString();
            }
            if (step.to.isEmpty()) {
                if (!qmtest::spinUntil([&] { return dialogAt() >= 0; }, 5000))
                    return QStringLiteral("\"%1\" opened no dialog").arg(step.press);
                const QString where = under + QStringLiteral(" (dialog)");
                look(where);
                // The keyboard goes in with the dialog and goes round inside it.
                const QList<atspi::Node> dialog = subtree(nodes, dialogAt());
                if (std::none_of(dialog.begin(), dialog.end(), [](const atspi::Node &n) { return n.focused; }))
                    faults << where + QStringLiteral(": the keyboard is not in the dialog");
                cycles << QStringLiteral("%1 %2").arg(where).arg(tabCycle(where, dialog, nullptr));
                return QString();
            }
            if (!qmtest::spinUntil([&] { return arrivals(step.to) > before; }, 8000)) {
                // Whether the press reached the program: what it asked the service for last.
                QStringList asked;
                onService([&] {
                    const auto log = m_standin->log();
                    for (qsizetype i = std::max<qsizetype>(0, log.size() - 8); i < log.size(); ++i)
                        asked << QStringLiteral("%1 %2 %3 @%4").arg(log[i].method, log[i].path).arg(log[i].status).arg(log[i].atMs);
                });
                return QStringLiteral("\"%1\" did not lead to %2:\n%3\nlast requests:\n%4")
                    .arg(step.press, step.to, run.log().right(1500), asked.join(QLatin1Char('\n')));
            }
            look(step.to);
            const QList<atspi::Node> page = focusInPage(step.to);
            if (step.to == QLatin1String("/todo") && !tabsChecked)
                tabsFollowTheKeys(step.to);
            else
                countCycle(step.to, page);
            return QString();
        };
        // Tab until the field of that name has the keyboard focus, as the bus tells.
        const auto focusField = [&](const QString &name) {
            return qmtest::spinUntil(
                [&] {
                    nodes = bus.walk(*app);
                    if (std::any_of(nodes.begin(), nodes.end(),
                                    [&](const atspi::Node &n) { return n.focused && n.name.compare(name, Qt::CaseInsensitive) == 0; }))
                        return true;
                    key(QStringLiteral("Tab"));
                    return false;
                },
                10000);
        };
        const auto walk = [&](const QList<Step> &steps) {
            for (const Step &s : steps)
                if (const QString failed = go(s); !failed.isEmpty())
                    return failed;
            return QString();
        };

        // Signed out: the welcome page and every sign-in page.
        look(QStringLiteral("/welcome"));
        QString failed = walk({{t("auth.createAccount"), QStringLiteral("/register")}, {t("auth.signIn"), QStringLiteral("/login")}});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(focusField(t("auth.email")));
        typeText(QStringLiteral("demo@quillmor.example"));
        QVERIFY(focusField(t("auth.password")));
        typeText(QStringLiteral("demo-pass-2026"));
        // A pending deletion first, then the real sign-in.
        onService([&] {
            m_standin->script(qm::standin::Script::answer(QStringLiteral("auth/login"), 403,
                                                          QJsonObject{{"error", "deletion_pending"}, {"message", "scheduled"}}));
        });
        failed = walk({{t("auth.forgot"), QStringLiteral("/forgot")},
                       {t("common.back"), QStringLiteral("/login")},
                       {t("auth.signIn"), QStringLiteral("/cancel-deletion")},
                       {t("common.back"), QStringLiteral("/login")},
                       {t("auth.signIn"), QStringLiteral("/")}});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The layout asked for: the tab bar's More tab is there only in the narrow one.
        QCOMPARE(std::any_of(nodes.begin(), nodes.end(), [](const atspi::Node &n) { return n.name == t("tabs.more"); }), !sidebar);

        failed = walk(signedInSteps(sidebar));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // An account whose address is not verified: the hub's e-mail row opens the verification.
        failed = walk({{t("auth.signIn"), QStringLiteral("/login")}});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // Signed out from the hub, the next sign-in opens the hub again.
        const qsizetype hub = arrivals(QStringLiteral("/settings"));
        QVERIFY(focusField(t("auth.email")));
        typeText(QStringLiteral("fresh@quillmor.example"));
        QVERIFY(focusField(t("auth.password")));
        typeText(QStringLiteral("fresh-pass-2026"));
        key(QStringLiteral("Return"));
        QVERIFY2(qmtest::spinUntil([&] { return arrivals(QStringLiteral("/settings")) > hub; }, 15000), qPrintable(run.log().right(600)));
        look(QStringLiteral("/settings"));
        failed = walk({{t("settings.email"), QStringLiteral("/verify-email")}});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));

        // Every route of the table, but the one the layout does not have: the More tab exists
        // only below 900 px, the sidebar's "Connect" only above.
        QStringList missing;
        for (const QString &pattern : patterns(qm::router::appRoutes())) {
            if (pattern == (sidebar ? QLatin1String("/more") : QLatin1String("/connect")))
                continue;
            if (std::none_of(walked.begin(), walked.end(), [&](const QString &w) { return matches(pattern, w); }))
                missing << pattern;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not walked: ") + missing.join(QStringLiteral(", "))));
        QVERIFY(tabsChecked);
        qInfo().noquote() << "Tab stops a cycle:\n" + cycles.join(QLatin1Char('\n'));
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.join(QLatin1Char('\n'))));
    }
};

QM_TEST_GUILESS_MAIN(A11yBusE2ETest)
#include "a11y_bus_e2e_test.moc"
