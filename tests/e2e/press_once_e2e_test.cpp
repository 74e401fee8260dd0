// One press acts once, through the real program with real keys and clicks: Enter struck twice
// in quick succession and a double-click on the control that sends, on the sign-in form, the
// assistant's send button and the profile page's save button. The stand-in's request log
// holds one request each; the assistant's answer shows; the page under the closed profile
// page takes nothing of the double-click.
#include "test_main.h"
#include "atspi_client.h"
#include "demo_account.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

bool readsAs(const atspi::Node &n, const QString &name) { return n.name == name || n.name.startsWith(name + QStringLiteral(", ")); }

// A double-click where the pointer is now, or Enter twice: `gapMs` apart, well inside the
// double-click interval (400 ms).
void pressTwiceAtOnce(bool keys, int gapMs)
{
    if (keys)
        xdotool(
            {QStringLiteral("key"), QStringLiteral("--delay"), QString::number(gapMs), QStringLiteral("Return"), QStringLiteral("Return")});
    else
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QString::number(gapMs), QStringLiteral("1")});
}

void pointerTo(QPoint at)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()), QString::number(at.y())});
}

// The double-click interval of the desktop the profile page's test runs the program on. Qt's
// own 400 ms leave a loaded machine too little time to close the page between the two
// clicks of one double-click; a desktop's setting of its own is what Qt offers for a longer
// one (Qt 6.4 reads it from a KDE desktop's settings, not from the X server).
constexpr int kDoubleClickMs = 3000;

// A KDE desktop whose double-click interval is kDoubleClickMs, its settings in `dir`.
QProcessEnvironment onADesktopWithSlowDoubleClicks(QProcessEnvironment env, const QString &dir)
{
    QFile settings(QDir(dir).filePath(QStringLiteral("kdeglobals")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write("[KDE]\nDoubleClickInterval=" + QByteArray::number(kDoubleClickMs) + "\n");
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    env.insert(QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), dir);
    return env;
}

// A deliberate "nothing more happens": `holds` stays true for the whole of `ms`.
bool staysTrueFor(int ms, const std::function<bool()> &holds)
{
    return !qmtest::spinUntil([&] { return !holds(); }, ms) && holds();
}

} // namespace

class PressOnceE2ETest : public E2ETest {
    Q_OBJECT
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;

    int requests(const QString &path, const QString &method)
    {
        int n = 0;
        m_service->run([&] { n = int(m_standin->requests(path, method).size()); });
        return n;
    }

    int arrivals(const QString &path) const
    {
        const QString log = m_run->log(), line = QStringLiteral("[router] ") + path;
        return int(log.count(line + QLatin1Char('\n')) + log.count(line + QLatin1Char('?')));
    }

    bool arrived(const QString &path, int before, int timeoutMs = 15000)
    {
        return qmtest::spinUntil([&] { return arrivals(path) > before; }, timeoutMs);
    }

    // The current location: the last one the router logged.
    QString location() const
    {
        const QString log = m_run->log();
        const qsizetype at = log.lastIndexOf(QStringLiteral("[router] "));
        return at < 0 ? QString() : log.mid(at + 9).section(QLatin1Char('\n'), 0, 0);
    }

    std::optional<atspi::Node> find(const std::function<bool(const atspi::Node &)> &is, int timeoutMs = 10000)
    {
        return m_bus.waitFor(*m_app, is, timeoutMs);
    }

    std::optional<atspi::Node> control(const QString &name, const QString &role = QStringLiteral("push button"))
    {
        return find([&](const atspi::Node &n) { return n.role == role && readsAs(n, name); });
    }

    // Where a control is on the screen, once it shows and is enabled.
    std::optional<QRect> extentsOf(const QString &name)
    {
        const auto c = find([&](const atspi::Node &n) { return n.role == QLatin1String("push button") && readsAs(n, name) && n.enabled; });
        if (!c)
            return std::nullopt;
        const QRect r = m_bus.extents(c->ref);
        return r.isEmpty() ? std::nullopt : std::optional<QRect>(r);
    }
    std::optional<QPoint> centreOf(const QString &name)
    {
        const auto r = extentsOf(name);
        return r ? std::optional<QPoint>(r->center()) : std::nullopt;
    }

    bool go(const QString &name, const QString &path)
    {
        const int before = arrivals(path);
        const auto c = find([&](const atspi::Node &n) { return readsAs(n, name) && !n.actions.isEmpty(); });
        return c && m_bus.press(*c) && arrived(path, before);
    }

    // Tab until the field of that name has the keyboard, then type into it (after what it holds).
    bool typeInto(const QString &field, const QString &text)
    {
        const bool focused = qmtest::spinUntil(
            [&] {
                for (const atspi::Node &n : m_bus.walk(*m_app))
                    if (n.focused && n.name.compare(field, Qt::CaseInsensitive) == 0)
                        return true;
                pressKey(QStringLiteral("Tab"));
                return false;
            },
            10000);
        return focused && xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text});
    }

    // A fresh program without a stored session, on the sign-in form with both fields filled.
    void toFilledSignInForm(const QProcessEnvironment &env)
    {
        m_run.reset();
        forgetSession();
        m_run = std::make_unique<ProgramRun>(QStringList{}, env);
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(m_run->log()));
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
        QVERIFY2(go(englishText("auth.signIn"), QStringLiteral("/login")), qPrintable(m_run->log()));
        QVERIFY(typeInto(englishText("auth.email"), qmtest::kEmail));
        QVERIFY(typeInto(englishText("auth.password"), qmtest::kPassword));
    }

    // The demo account signed in, kept for the tests after the sign-in's own.
    void signedIn()
    {
        if (m_run && m_run->isRunning() && arrivals(QStringLiteral("/")) > 0)
            return;
        toFilledSignInForm(ProgramRun::onTheBus(m_service->origin()));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(arrived(QStringLiteral("/"), 0), qPrintable(m_run->log().right(800)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_bus.connected(), "no accessibility bus");
        QVERIFY(startService());
    }

    void cleanupTestCase() { stopService(); }

    void signInActsOnce_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::newRow("Enter twice, 30 ms apart") << true;
        QTest::newRow("double-click on the button") << false;
    }
    void signInActsOnce()
    {
        QFETCH(bool, keys);
        toFilledSignInForm(ProgramRun::onTheBus(m_service->origin()));
        if (!keys) {
            const auto button = centreOf(englishText("auth.signIn"));
            QVERIFY(button);
            pointerTo(*button);
        }
        m_service->run([&] { m_standin->clearLog(); });
        pressTwiceAtOnce(keys, 30);
        QVERIFY2(arrived(QStringLiteral("/"), 0), qPrintable(m_run->log().right(800)));
        // A second request would have gone out right after the second press.
        QVERIFY2(staysTrueFor(1500, [&] { return requests(QStringLiteral("auth/login"), QStringLiteral("POST")) <= 1; }),
                 "a second auth/login");
        QCOMPARE(requests(QStringLiteral("auth/login"), QStringLiteral("POST")), 1);
    }

    void assistantSendsOnce_data()
    {
        QTest::addColumn<bool>("keys");
        QTest::addColumn<QString>("question");
        QTest::newRow("Enter twice, 12 ms apart") << true << QStringLiteral("What changed this week");
        QTest::newRow("double-click on send") << false << QStringLiteral("Which site needs care first");
    }
    void assistantSendsOnce()
    {
        QFETCH(bool, keys);
        QFETCH(QString, question);
        signedIn();
        if (location() != QLatin1String("/assistant"))
            QVERIFY2(go(englishText("assistant.brand"), QStringLiteral("/assistant")), qPrintable(m_run->log().right(800)));
        const auto field = find([](const atspi::Node &n) {
            return (n.role == QLatin1String("text") || n.role == QLatin1String("entry")) && n.name == englishText("assistant.placeholder")
                && n.enabled;
        });
        QVERIFY(field);
        clickScreen(m_bus.extents(field->ref).center());
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), question});
        if (!keys) {
            const auto send = centreOf(englishText("assistant.send"));
            QVERIFY(send);
            pointerTo(*send);
        }
        m_service->run([&] { m_standin->clearLog(); });
        pressTwiceAtOnce(keys, keys ? 12 : 30);
        // The stand-in's answer names the question in bold; read, it is the plain text.
        const QString answer = QStringLiteral("I looked into ") + question;
        QVERIFY2(find([&](const atspi::Node &n) { return n.text.contains(answer) || n.name.contains(answer); }, 15000),
                 qPrintable(QStringLiteral("%1 assistant requests\n").arg(requests(QStringLiteral("assistant"), QStringLiteral("POST")))
                            + m_run->log().right(800)));
        QVERIFY2(staysTrueFor(800, [&] { return requests(QStringLiteral("assistant"), QStringLiteral("POST")) <= 1; }),
                 "a second assistant request");
        QCOMPARE(requests(QStringLiteral("assistant"), QStringLiteral("POST")), 1);
        // The turn ran to its end: the field takes the next message.
        QVERIFY(find([](const atspi::Node &n) { return n.name == englishText("assistant.placeholder") && n.enabled; }));
    }

    // The save's click closes the page; the second click of the double-click comes after
    // that, on the settings page, and opens nothing there. The program runs on a desktop
    // with a long double-click interval, so that the page can close between the two clicks
    // of one double-click however loaded the machine is; were the interval not taken up,
    // the second click would be a press of its own and open what it lands on: the test fails,
    // it never passes by it.
    void profileSaveActsOnce()
    {
        QTemporaryDir desktop;
        QVERIFY(desktop.isValid());
        toFilledSignInForm(onADesktopWithSlowDoubleClicks(ProgramRun::onTheBus(m_service->origin()), desktop.path()));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(arrived(QStringLiteral("/"), 0), qPrintable(m_run->log().right(800)));
        QVERIFY2(go(QStringLiteral("Derya Aksoy"), QStringLiteral("/settings")), qPrintable(m_run->log().right(800)));
        // The first click's page must be closed before its second click, both inside the
        // double-click interval: when the close takes longer, the scene is set anew.
        bool doubled = false;
        for (int attempt = 0; attempt < 4 && !doubled; ++attempt) {
            QVERIFY2(go(englishText("settings.profile"), QStringLiteral("/settings/profile")), qPrintable(m_run->log().right(800)));
            // Tab selects what the field holds: the new name replaces it.
            QVERIFY(typeInto(englishText("auth.name"), QStringLiteral("Derya A. ") + QString::number(attempt)));
            const auto save = extentsOf(englishText("common.save"));
            QVERIFY2(save, qPrintable([&] {
                         QStringList seen;
                         for (const atspi::Node &n : m_bus.walk(*m_app))
                             if (n.role == QLatin1String("push button"))
                                 seen << n.name + (n.enabled ? QString() : QStringLiteral(" (disabled)"));
                         return seen.join(QStringLiteral(" | "));
                     }()));
            // Each attempt's clicks 12 px beside the last one's, farther than Qt's double-click
            // distance: the first click of an attempt is never the rest of an earlier double-click.
            const QPoint at = save->center() + QPoint(12 * attempt, 0);
            QVERIFY(save->contains(at));
            pointerTo(at);
            const int patches = requests(QStringLiteral("me"), QStringLiteral("PATCH"));
            const int back = arrivals(QStringLiteral("/settings"));
            // From before the first click to after the second: more than the two clicks lie apart.
            QElapsedTimer pair;
            pair.start();
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
            QVERIFY2(arrived(QStringLiteral("/settings"), back), qPrintable(m_run->log().right(800)));
            if (pair.elapsed() < kDoubleClickMs * 2 / 3) {
                xdotool({QStringLiteral("click"), QStringLiteral("1")});
                // Within the double-click interval for sure: else the second click was a
                // press of its own, which may open what it lands on.
                doubled = pair.elapsed() < kDoubleClickMs - 20;
            }
            QCOMPARE(requests(QStringLiteral("me"), QStringLiteral("PATCH")), patches + 1);
            if (doubled) {
                QVERIFY2(staysTrueFor(1200, [&] { return location() == QLatin1String("/settings"); }), qPrintable(m_run->log().right(800)));
            } else if (!staysTrueFor(800, [&] { return location() == QLatin1String("/settings"); })) {
                const auto backButton = control(QStringLiteral("Back"));
                QVERIFY(backButton && m_bus.press(*backButton));
                QVERIFY(qmtest::spinUntil([&] { return location() == QLatin1String("/settings"); }, 5000));
            }
        }
        QVERIFY2(doubled, "no two clicks within the double-click interval around the page's close");
    }
};

QM_TEST_GUILESS_MAIN(PressOnceE2ETest)
#include "press_once_e2e_test.moc"
