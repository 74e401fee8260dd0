// The real program on the real accessibility bus: a client of the bus, as a screen
// reader is one, walks the welcome and sign-in pages, signs in, then opens every page of
// the desktop sidebar by the entries' own actions and walks each. It fails on a control
// without a name, an object whose role the bus calls "unknown", a label or image with no
// text, and on a painted text widget whose text the bus does not give.
#include "atspi_client.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

QJsonObject g_bundle;

QString bundleText(const QString &key)
{
    QJsonValue v = g_bundle;
    for (const QString &part : key.split(QLatin1Char('.')))
        v = v.toObject().value(part);
    return v.toString(key);
}

bool acts(const QString &role)
{
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
                                   QStringLiteral("radio button"), QStringLiteral("link"), QStringLiteral("page tab"),
                                   QStringLiteral("entry"), QStringLiteral("password text"), QStringLiteral("combo box"),
                                   QStringLiteral("menu item"), QStringLiteral("spin button"), QStringLiteral("slider")};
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

void xdotool(const QStringList &args) { QProcess::execute(QStringLiteral("xdotool"), args); }

} // namespace

class A11yBusE2ETest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> m_standin;
    QString m_origin;

private Q_SLOTS:
    void initTestCase()
    {
        QFile f(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n/en.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        g_bundle = QJsonDocument::fromJson(f.readAll()).object();
        m_standin = std::make_unique<qm::standin::Server>();
        const quint16 port = m_standin->listen(0);
        QVERIFY(port != 0);
        m_origin = m_standin->origin();
    }

    void everySidebarPageOverTheBus()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILLMOR_SERVICE_URL"), m_origin);
        env.insert(QStringLiteral("LANGUAGE"), QStringLiteral("en"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        ProgramRun run({}, env);
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(run.log()));

        atspi::Client bus;
        QVERIFY2(bus.connected(), "no accessibility bus");
        std::optional<atspi::Ref> app;
        QVERIFY2(qmtest::spinUntil([&] { return (app = bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");

        QStringList faults;
        int pages = 0;
        const auto look = [&](const QString &where) {
            QTest::qWait(600); // data pages: let the loading placeholders go
            const QList<atspi::Node> nodes = bus.walk(*app);
            faults << audit(nodes, where);
            ++pages;
            return nodes;
        };
        const auto pressNamed = [&](const QList<atspi::Node> &nodes, const QString &name) {
            for (const atspi::Node &n : nodes)
                if ((n.role == QLatin1String("push button") || n.role == QLatin1String("list item"))
                    && (n.name == name || n.name.startsWith(name + QStringLiteral(", "))))
                    return bus.press(n);
            return false;
        };

        QList<atspi::Node> nodes = look(QStringLiteral("/welcome"));
        QVERIFY(pressNamed(nodes, bundleText(QStringLiteral("auth.signIn"))));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /login"), 5000), qPrintable(run.log()));
        look(QStringLiteral("/login"));
        // The sign-in page opens with the cursor in the e-mail field.
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("demo@quillmor.example")});
        xdotool({QStringLiteral("key"), QStringLiteral("Tab")});
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), QStringLiteral("demo-pass-2026")});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /\n"), 15000), qPrintable(run.log()));
        nodes = look(QStringLiteral("/"));

        const QString site = QStringLiteral("/sites/5e1a00000005");
        const QList<std::pair<QString, QString>> entries{
            {bundleText(QStringLiteral("assistant.brand")), QStringLiteral("/assistant")},
            {bundleText(QStringLiteral("tabs.todo")), QStringLiteral("/todo")},
            {bundleText(QStringLiteral("tabs.notifications")), QStringLiteral("/notifications")},
            {bundleText(QStringLiteral("desktop.nav.allSites")), QStringLiteral("/sites")},
            {QStringLiteral("Atlas Lojistik"), site},
            {bundleText(QStringLiteral("keywords.title")), site + QStringLiteral("/keywords")},
            {bundleText(QStringLiteral("traffic.title")), site + QStringLiteral("/traffic")},
            {bundleText(QStringLiteral("content.title")), site + QStringLiteral("/content")},
            {bundleText(QStringLiteral("backlinks.title")), site + QStringLiteral("/backlinks")},
            {bundleText(QStringLiteral("competitors.title")), site + QStringLiteral("/competitors")},
            {bundleText(QStringLiteral("geo.title")), site + QStringLiteral("/geo")},
            {bundleText(QStringLiteral("monitors.title")), site + QStringLiteral("/monitors")},
            {bundleText(QStringLiteral("local.title")), site + QStringLiteral("/local")},
            {bundleText(QStringLiteral("leads.title")), QStringLiteral("/leads")},
            {bundleText(QStringLiteral("reports.title")), QStringLiteral("/reports")},
            {bundleText(QStringLiteral("social.title")), QStringLiteral("/social")},
            {bundleText(QStringLiteral("connect.title")), QStringLiteral("/connect")},
            {bundleText(QStringLiteral("members.title")), QStringLiteral("/members")},
            {bundleText(QStringLiteral("billing.title")), QStringLiteral("/billing")},
            {bundleText(QStringLiteral("settings.title")), QStringLiteral("/settings")},
            {bundleText(QStringLiteral("tabs.overview")), QStringLiteral("/")},
        };
        const auto arrivals = [&](const QString &path) { return run.log().count(QStringLiteral("[router] ") + path + QLatin1Char('\n')); };
        for (const auto &[name, path] : entries) {
            const qsizetype before = arrivals(path);
            QVERIFY2(pressNamed(nodes, name), qPrintable(QStringLiteral("no sidebar entry \"%1\"").arg(name)));
            QVERIFY2(qmtest::spinUntil([&] { return arrivals(path) > before; }, 8000),
                     qPrintable(path + QLatin1Char('\n') + run.log().right(2000)));
            nodes = look(path);
        }
        // The organisation switcher, from the sidebar's head.
        QVERIFY(pressNamed(nodes, QStringLiteral("Anadolu Dijital Ajans")));
        QVERIFY2(run.waitForLog(QStringLiteral("[router] /org-switcher"), 5000), qPrintable(run.log()));
        look(QStringLiteral("/org-switcher"));

        QVERIFY(pages >= 24);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults:\n").arg(faults.size()) + faults.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(A11yBusE2ETest)
#include "a11y_bus_e2e_test.moc"
