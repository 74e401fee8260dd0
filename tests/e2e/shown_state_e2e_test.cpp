// What the screen shows agrees with what the program did, read off the accessibility bus
// as a screen reader reads it, after real clicks and against the stand-in's request log:
// a selector's choice, the assistant on a plan without it, the centred confirmation of a
// verified address, an account without an organisation, the data-source strip without a
// code, and the outreach status sheet. Pages are reached as a screen reader reaches them,
// by pressing what the sidebar offers.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QThread>

namespace {

// The English text of a key, as the program shows it.
QString en(const QString &key, const QString &param = {}, const QString &value = {}) { return englishText(key, param, value); }

// Every key of the bundle, and every start of one up to a dot ("org.role."): what a text
// shows when a key went unread or lost its last part.
QSet<QString> keyShapes(const QJsonObject &o, const QString &prefix = {})
{
    QSet<QString> out;
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QString key = prefix + it.key();
        if (it->isObject()) {
            out << key + QLatin1Char('.');
            out += keyShapes(it->toObject(), key + QLatin1Char('.'));
        } else {
            out << key;
        }
    }
    return out;
}

const QString kAtlas = QStringLiteral("5e1a00000005"); // the demo's site with traffic, content and issues

bool named(const atspi::Node &n, const QString &name)
{
    return n.name == name || n.name.startsWith(name + QLatin1Char(' ')) || n.name.startsWith(name + QStringLiteral(", "));
}

} // namespace

class ShownStateE2ETest : public E2ETest {
    Q_OBJECT

    bool m_demo = false; // m_run is the demo account's
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;
    QList<atspi::Node> m_nodes;

    QProcessEnvironment environment() const { return ProgramRun::onTheBus(m_origin); }

    // "METHOD path status" of what the stand-in was asked since the last reset.
    QStringList served()
    {
        QStringList out;
        onService([&] {
            for (const auto &r : m_standin->log())
                out << QStringLiteral("%1 %2 %3").arg(r.method, r.path).arg(r.status);
        });
        return out;
    }

    int arrivals(const QString &path) const
    {
        const QString log = m_run->log(), line = QStringLiteral("[router] ") + path;
        return int(log.count(line + QLatin1Char('\n')) + log.count(line + QLatin1Char('?')));
    }

    QList<atspi::Node> walk() { return m_nodes = m_bus.walk(*m_app); }

    // The first showing node the test asks for, looked for until it is there.
    std::optional<atspi::Node> find(const std::function<bool(const atspi::Node &)> &is, int timeoutMs = 8000)
    {
        std::optional<atspi::Node> found;
        static_cast<void>(qmtest::spinUntil(
            [&] {
                for (const atspi::Node &n : walk())
                    if (is(n))
                        return (found = n).has_value();
                return false;
            },
            timeoutMs));
        return found;
    }

    // A control of that name: of that role, or (none given) anything a user presses.
    std::optional<atspi::Node> control(const QString &name, const QString &role = {})
    {
        static const QStringList pressable{QStringLiteral("push button"), QStringLiteral("list item"), QStringLiteral("page tab"),
                                           QStringLiteral("link")};
        return find([&](const atspi::Node &n) { return (role.isEmpty() ? pressable.contains(n.role) : n.role == role) && named(n, name); });
    }

    bool showsText(const QString &text)
    {
        return find([&](const atspi::Node &n) { return n.name == text || n.text == text; }).has_value();
    }

    void clickOn(const atspi::Node &n) { clickScreen(m_bus.extents(n.ref).center()); }

    // The program, fresh and on the bus: with no stored session on the welcome page, or
    // with the one it stored before on the overview.
    void start(bool restore = false)
    {
        m_run.reset();
        m_demo = false;
        if (!restore)
            forgetSession();
        m_run = std::make_unique<ProgramRun>(QStringList{}, environment());
        QVERIFY2(m_run->waitForLog(restore ? QStringLiteral("[host] first frame on screen") : QStringLiteral("[router] /welcome"), 20000),
                 qPrintable(m_run->log()));
        QVERIFY2(m_bus.connected(), "no accessibility bus");
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
    }

    // Tab until the field of that name has the keyboard focus, then type into it.
    void typeInto(const QString &field, const QString &text)
    {
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         for (const atspi::Node &n : walk())
                             if (n.focused && n.name.compare(field, Qt::CaseInsensitive) == 0)
                                 return true;
                         pressKey(QStringLiteral("Tab"));
                         return false;
                     },
                     10000),
                 qPrintable(field));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    }

    // Signed in through the form; at `to` then (the overview, or the link started with).
    void signIn(const QString &email, const QString &password, const QString &to = QStringLiteral("/"))
    {
        const auto button = control(en("auth.signIn"));
        QVERIFY(button);
        QVERIFY(m_bus.press(*button));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /login"), 8000), qPrintable(m_run->log()));
        typeInto(en("auth.email"), email);
        typeInto(en("auth.password"), password);
        const int before = arrivals(to);
        pressKey(QStringLiteral("Return"));
        QVERIFY2(qmtest::spinUntil([&] { return arrivals(to) > before; }, 15000), qPrintable(m_run->log().right(800)));
    }

    // One signed-in run of the demo account serves the pages that need no account of their own.
    void demoProgram()
    {
        if (m_run && m_run->isRunning() && m_demo)
            return;
        if (m_run && m_demo)
            QFAIL(qPrintable(QStringLiteral("the program ended (%1):\n").arg(m_run->exitCode()) + m_run->log().right(3000)));
        onService([&] { m_standin->reset(); });
        start();
        signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
        m_demo = true;
    }

    // Presses the control of that name, as a screen reader does; the program is at `path` then.
    void go(const QString &name, const QString &path)
    {
        const int before = arrivals(path);
        const auto c = control(name);
        QVERIFY2(c, qPrintable(name));
        QVERIFY(m_bus.press(*c));
        QVERIFY2(qmtest::spinUntil([&] { return arrivals(path) > before; }, 10000),
                 qPrintable(QStringLiteral("\"%1\" did not lead to %2\n").arg(name, path) + m_run->log().right(600)));
    }

    bool asked(const QString &line)
    {
        return qmtest::spinUntil([&] { return served().contains(line); }, 8000);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(startService()); }

    void cleanupTestCase() { stopService(); }

    // Every selector shows the segment the pointer chose, highlighted and "selected" on the
    // bus, and the page asked for what that choice shows.
    void selectorsShowTheClickedChoice_data()
    {
        QTest::addColumn<QStringList>("presses"); // sidebar entries, with the page each leads to
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("request"); // what the choice fetches; empty: it only filters
        const QString site = QStringLiteral("/sites/") + kAtlas;
        // In this order on purpose: the site list is reached straight from a site's content
        // list, after a period and a stage were picked and their loads were left behind.
        QTest::newRow("traffic period") << QStringList{QStringLiteral("Atlas Lojistik"), site, en("traffic.title"), site + "/traffic"}
                                        << en("traffic.d7") << "GET /api/mobile/v1/sites/" + kAtlas + "/traffic?days=7 200";
        QTest::newRow("content stage") << QStringList{en("content.title"), site + "/content"} << en("content.filter.published") << "";
        QTest::newRow("site sort") << QStringList{en("desktop.nav.allSites"), QStringLiteral("/sites")} << en("sites.sortName") << "";
    }
    void selectorsShowTheClickedChoice()
    {
        QFETCH(QStringList, presses);
        QFETCH(QString, segment);
        QFETCH(QString, request);
        demoProgram();
        for (qsizetype i = 0; i + 1 < presses.size(); i += 2)
            go(presses[i], presses[i + 1]);
        const auto tab = control(segment, QStringLiteral("page tab"));
        QVERIFY2(tab, qPrintable(segment));
        QVERIFY(!tab->selected);
        clickOn(*tab);
        // The clicked segment is the one selected, and the only one of its row.
        std::optional<atspi::Node> shown;
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         return (shown = find(
                                     [&](const atspi::Node &n) { return n.role == QLatin1String("page tab") && named(n, segment); }, 1000))
                             && shown->selected;
                     },
                     5000),
                 qPrintable(segment + QStringLiteral(" is not selected after the click")));
        int selected = 0;
        for (const atspi::Node &n : walk())
            if (n.role == QLatin1String("page tab") && n.depth == shown->depth && n.selected)
                ++selected;
        QCOMPARE(selected, 1);
        if (!request.isEmpty())
            QVERIFY2(asked(request), qPrintable(served().join(QLatin1Char('\n'))));
    }

    // A data source that fails without a code says so without empty brackets; the status
    // of an outreach entry is chosen in the kit's sheet, on the bus, with a real click.
    void backlinksBannerAndStatusSheet()
    {
        demoProgram();
        onService([&] {
            m_standin->script(
                qm::standin::Script::answer(QStringLiteral("sites/") + kAtlas + QStringLiteral("/outreach"), 200,
                                            QJsonObject{{"ok", true},
                                                        {"data",
                                                         QJsonArray{QJsonObject{{"id", "or_1"},
                                                                                {"domain", "lojistikhaber.example"},
                                                                                {"status", "contacted"},
                                                                                {"contactEmail", "editor@lojistikhaber.example"}}}}})
                    .onMethod("GET")
                    .repeat(0));
            m_standin->script(qm::standin::Script::answer(QStringLiteral("sites/") + kAtlas + QStringLiteral("/outreach/or_1"), 200,
                                                          QJsonObject{{"ok", true}, {"data", QJsonObject()}})
                                  .onMethod("PATCH"));
            m_standin->script(
                qm::standin::Script::answer(
                    QStringLiteral("sites/") + kAtlas + QStringLiteral("/backlinks"), 200,
                    QJsonObject{{"ok", true}, {"data", QJsonObject{{"dataSource", QJsonObject{{"ok", false}, {"connected", true}}}}}})
                    .onMethod("GET")
                    .repeat(0));
        });
        go(QStringLiteral("Atlas Lojistik"), QStringLiteral("/sites/") + kAtlas);
        go(en("backlinks.title"), QStringLiteral("/sites/") + kAtlas + QStringLiteral("/backlinks"));
        QVERIFY2(showsText(en("dataSource.failingNoCode")), qPrintable(m_run->log().right(600)));
        for (const atspi::Node &n : m_nodes)
            QVERIFY2(!n.text.contains(QStringLiteral("code )")) && !n.name.contains(QStringLiteral("code )")), qPrintable(n.text));

        // The first entry's status badge, then the sheet of statuses over the page.
        const QStringList statuses{en("backlinks.status.idea"), en("backlinks.status.contacted"), en("backlinks.status.replied"),
                                   en("backlinks.status.won"), en("backlinks.status.lost")};
        const auto badge = find([&](const atspi::Node &n) { return n.role == QLatin1String("push button") && statuses.contains(n.name); });
        QVERIFY(badge);
        clickOn(*badge);
        QVERIFY(find([](const atspi::Node &n) { return n.role == QLatin1String("dialog"); }));
        const auto won = find(
            [](const atspi::Node &n) { return n.role == QLatin1String("list item") && n.name.startsWith(en("backlinks.status.won")); });
        QVERIFY2(won, "the status sheet's entries are not on the bus");
        // The sheet is drawn in the page's dark theme, not as a white pop-up.
        const QRect entry = m_bus.extents(won->ref);
        X11Probe x;
        QVERIFY2((x.pixel(QPoint(entry.right() - 6, entry.center().y())) & 0xF0F0F0) != 0xF0F0F0, "a light pop-up over the dark page");
        clickOn(*won);
        QVERIFY2(qmtest::spinUntil(
                     [&] { return !served().filter(QRegularExpression(QStringLiteral("^PATCH .*/outreach/.* 200$"))).isEmpty(); }, 8000),
                 qPrintable(served().join(QLatin1Char('\n'))));
        onService([&] {
            for (const auto &r : m_standin->log())
                if (r.method == QLatin1String("PATCH"))
                    QCOMPARE(r.json(), (QJsonObject{{"status", "won"}}));
        });
        QVERIFY(
            qmtest::spinUntil([&] { return !find([](const atspi::Node &n) { return n.role == QLatin1String("dialog"); }, 500); }, 5000));
    }

    // A plan without the assistant: the service's 402 "plan_required" is told as such, not
    // as a generic failure.
    void assistantOnAPlanWithoutIt()
    {
        onService([&] { m_standin->reset(); });
        start();
        signIn(QStringLiteral("fresh@quillmor.example"), QStringLiteral("fresh-pass-2026"));
        const auto nav = control(en("assistant.brand"));
        QVERIFY(nav);
        QVERIFY(m_bus.press(*nav));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /assistant"), 8000), qPrintable(m_run->log().right(600)));
        typeInto(en("assistant.placeholder"), QStringLiteral("How are my sites?"));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(asked(QStringLiteral("POST /api/mobile/v1/assistant 402")), qPrintable(served().join(QLatin1Char('\n'))));
        QVERIFY2(showsText(en("assistant.errors.plan")), qPrintable(m_run->log().right(600)));
        for (const atspi::Node &n : walk())
            QVERIFY2(!n.text.contains(en("errors.generic")) && !n.name.contains(QStringLiteral("errors.")), qPrintable(n.name + n.text));
    }

    // A sign-in whose reply names no organisation ("org": null) shows none: no empty pill,
    // no unnamed organisation row, no key on screen, in the desktop and the narrow layout.
    void noOrganisationShowsNone()
    {
        onService([&] {
            m_standin->reset();
            const auto tokens = m_standin->signInDirectly(QStringLiteral("demo@quillmor.example"));
            const QJsonObject user{{"id", "u_demo"}, {"email", "demo@quillmor.example"}, {"name", "Derya Aksoy"}, {"emailVerified", true}};
            m_standin->script(qm::standin::Script::answer(QStringLiteral("auth/login"), 200,
                                                          QJsonObject{{"ok", true},
                                                                      {"data",
                                                                       QJsonObject{{"accessToken", tokens.accessToken},
                                                                                   {"refreshToken", tokens.refreshToken},
                                                                                   {"user", user},
                                                                                   {"org", QJsonValue::Null},
                                                                                   {"orgs", QJsonArray()}}}}));
            m_standin->script(
                qm::standin::Script::answer(
                    QStringLiteral("me"), 200,
                    QJsonObject{{"ok", true}, {"data", QJsonObject{{"user", user}, {"org", QJsonValue::Null}, {"orgs", QJsonArray()}}}})
                    .onMethod("GET")
                    .repeat(0));
        });
        start();
        signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
        QVERIFY(asked(QStringLiteral("POST /api/mobile/v1/auth/login 200")));
        const QSet<QString> shapes = keyShapes(englishBundle());
        static const QRegularExpression split(QStringLiteral("[\\s,;:()\"'«»·]+"));
        const auto keysShown = [&](const QString &where) {
            QStringList out;
            for (const atspi::Node &n : walk())
                for (const QString &s : {n.name, n.text, n.description})
                    for (const QString &word : s.split(split, Qt::SkipEmptyParts))
                        if (shapes.contains(word) || (word.endsWith(QLatin1Char('.')) && shapes.contains(word.chopped(1))))
                            out << QStringLiteral("%1: %2 \"%3\"").arg(where, n.role, s);
            return out;
        };
        // The sidebar's header names the product, as it does with no organisation.
        QVERIFY(control(QStringLiteral("Quillmor")));
        QStringList faults = keysShown(QStringLiteral("/"));
        for (const atspi::Node &n : m_nodes)
            if ((n.role == QLatin1String("label") || n.role == QLatin1String("push button")) && n.name.trimmed().isEmpty()
                && n.text.trimmed().isEmpty())
                faults << QStringLiteral("/: empty ") + n.role;
        // The narrow layout's More tab: no organisation group.
        X11Probe x;
        const auto window = x.findWindow(QStringLiteral("Quillmor"));
        QVERIFY(window);
        x.resize(*window, {880, 860});
        QVERIFY(qmtest::spinUntil([&] { return x.geometry(*window).width() == 880; }, 5000));
        const auto more = control(en("tabs.more"));
        QVERIFY(more);
        QVERIFY(m_bus.press(*more));
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /more"), 8000), qPrintable(m_run->log().right(600)));
        QVERIFY(control(en("leads.title")));
        faults << keysShown(QStringLiteral("/more"));
        for (const atspi::Node &n : m_nodes) {
            if (n.name == en("org.title") || n.text == en("org.title") || n.name == en("billing.title"))
                faults << QStringLiteral("/more: organisation group shown (%1)").arg(n.name);
            if (n.name.startsWith(QStringLiteral(", ")))
                faults << QStringLiteral("/more: row without a name \"%1\"").arg(n.name);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The confirmation for an address already verified stands in the middle of the page:
    // the stored session says the address is not verified, the page opens from the
    // overview's banner, and the user read again at the restart says it is.
    void verifiedAddressPageIsCentred()
    {
        onService([&] {
            m_standin->reset();
            const auto tokens = m_standin->signInDirectly(QStringLiteral("demo@quillmor.example"));
            const QJsonObject user{{"id", "u_demo"}, {"email", "demo@quillmor.example"}, {"name", "Derya Aksoy"}, {"emailVerified", false}};
            m_standin->script(qm::standin::Script::answer(
                QStringLiteral("auth/login"), 200,
                QJsonObject{{"ok", true},
                            {"data",
                             QJsonObject{{"accessToken", tokens.accessToken},
                                         {"refreshToken", tokens.refreshToken},
                                         {"user", user},
                                         {"org", QJsonObject{{"id", tokens.orgId}, {"name", "Anadolu Dijital Ajans"}, {"role", "owner"}}},
                                         {"orgs", QJsonArray()}}}}));
        });
        start();
        signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026"));
        QVERIFY(qmtest::spinUntil(
            [] {
                QProcess lookup;
                lookup.setStandardOutputFile(QProcess::nullDevice());
                lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("user"), QStringLiteral("qm.auth")});
                return lookup.waitForFinished(5000) && lookup.exitCode() == 0;
            },
            10000));
        // The restart's "me" is held until the page is open: the banner is there only before it.
        // The first run ends before that, as its own late "me" would take the hold.
        m_run.reset();
        onService([&] { m_standin->script(qm::standin::Script::heldBack(QStringLiteral("me"))); });
        start(true);
        // The banner comes once the stored session is read and the overview built: a loaded
        // machine takes longer than a control's usual wait for that.
        if (!find([&](const atspi::Node &n) { return named(n, en("verify.banner")); }, 25000)) {
            QStringList seen;
            for (const atspi::Node &n : m_nodes)
                seen << n.role + QLatin1Char(':') + n.name + QLatin1Char('|') + n.text;
            QFAIL(qPrintable(m_run->log() + QStringLiteral("\n---\n") + seen.join(QLatin1Char('\n'))));
        }
        go(en("verify.banner"), QStringLiteral("/verify-email"));
        QVERIFY(control(en("auth.sendCode")));
        onService([&] { m_standin->releaseHeld(); });
        const auto isLabel = [](const atspi::Node &n) { return n.text == en("verify.already") || n.name == en("verify.already"); };
        std::optional<atspi::Node> label = find(isLabel, 15000);
        QStringList seen;
        for (const atspi::Node &n : m_nodes)
            seen << n.role + QLatin1Char(':') + n.name + QLatin1Char('|') + n.text;
        QVERIFY2(label, qPrintable(seen.join(QLatin1Char('\n'))));
        // The page's own button, below the card (the top bar's close icon has the same name).
        std::optional<atspi::Node> close;
        for (const atspi::Node &n : m_nodes)
            if (n.role == QLatin1String("push button") && n.name == en("common.close"))
                close = n;
        QVERIFY(close);
        // The card is the label's nearest container.
        QRect card;
        qsizetype at = 0;
        while (at < m_nodes.size() && !isLabel(m_nodes[at]))
            ++at;
        for (qsizetype i = at; i >= 0 && at < m_nodes.size(); --i)
            if (m_nodes[i].depth < label->depth) {
                card = m_bus.extents(m_nodes[i].ref);
                break;
            }
        QVERIFY(card.isValid());
        const QRect button = m_bus.extents(close->ref);
        X11Probe x;
        const auto window = x.findWindow(QStringLiteral("Quillmor"));
        QVERIFY(window);
        const QRect frame = x.geometry(*window);
        // Below the 60-px top bar, the rest of the window inside the page's insets (28 above,
        // 48 below), where a centred page centres its content.
        const QRect content(frame.left(), frame.top() + 60 + 28, frame.width(), frame.height() - 60 - 28 - 48);
        const QRect shown = card.united(button);
        const QPoint off = shown.center() - content.center();
        QVERIFY2(std::abs(off.y()) <= 8 && std::abs(off.x()) <= 8,
                 qPrintable(QStringLiteral("card and button %1,%2 %3×%4 are %5,%6 px off the content's centre")
                                .arg(shown.x())
                                .arg(shown.y())
                                .arg(shown.width())
                                .arg(shown.height())
                                .arg(off.x())
                                .arg(off.y())));
        QVERIFY(card.bottom() < button.top());
        QVERIFY(served().filter(QStringLiteral("verify-email")).isEmpty()); // nothing is sent
        QVERIFY(asked(QStringLiteral("GET /api/mobile/v1/me 200")));
    }
};

QM_TEST_GUILESS_MAIN(ShownStateE2ETest)
#include "shown_state_e2e_test.moc"
