// The real program on the platform's own parts, driven as a user drives it: sharing (the
// clipboard), the folder dialog of the folder picker (typed into, confirmed with Enter) on
// the site page and on the fix page, a mouse click on a link of an answer (opened by the
// system's opener, a fake xdg-open that records it), and a run of the local agent (a fake
// Claude Code on PATH) stopped with the stop button, and a desktop notification (a
// notification service of the test's own on the session bus) clicked open. Controls are
// found on the accessibility bus and clicked where the bus says they are.
#include "test_main.h"
#include "atspi_client.h"
#include "e2e_fixture.h"
#include "english_text.h"
#include "fake_claude.h"
#include "fake_notification_daemon.h"
#include "git_run.h"
#include "program_run.h"
#include "standin/server.h"
#include "task_wait.h"
#include "x11_probe.h"
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

namespace {

QString uiText(const char *key, const QString &param = {}, const QString &value = {})
{
    return englishText(QString::fromLatin1(key), param, value);
}

void typeKeys(const QString &text) { xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), text}); }

// A preference as the program stored it (read afresh from its file each time).
std::optional<QString> storedPref(const QString &name)
{
    const QSettings prefs(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovrane"), QStringLiteral("Quillmor"));
    const QVariant v = prefs.value(name);
    return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
}

const QString kLinkedSite = QStringLiteral("5e1a00000005");

} // namespace

class PlatformE2ETest : public E2ETest {
    Q_OBJECT
    QTemporaryDir m_tmp;
    qmtest::FakeClaude m_claude;
    FakeNotificationDaemon m_desktop;
    QProcessEnvironment m_env;
    atspi::Client m_bus;
    std::optional<atspi::Ref> m_app;
    X11Probe m_x;

    QString opened() const
    {
        QFile f(m_tmp.filePath(QStringLiteral("opened")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString tree(const QString &name)
    {
        const QString dir = m_tmp.filePath(name);
        qmtest::writeFile(dir + QStringLiteral("/index.html"), "<h1>Merhaba</h1>\n");
        qmtest::gitOk(dir, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
        qmtest::gitOk(dir, {QStringLiteral("add"), QStringLiteral("-A")});
        qmtest::gitOk(dir,
                      {QStringLiteral("-c"), QStringLiteral("user.name=Test"), QStringLiteral("-c"),
                       QStringLiteral("user.email=t@example.com"), QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"),
                       QStringLiteral("first")});
        return dir;
    }

    // The first showing object that matches, once the page shows it.
    std::optional<atspi::Node> find(const std::function<bool(const atspi::Node &)> &match, int timeoutMs = 10000)
    {
        std::optional<atspi::Node> found;
        static_cast<void>(qmtest::spinUntil(
            [&] {
                for (const atspi::Node &n : m_bus.walk(*m_app))
                    if (match(n))
                        return (found = n).has_value();
                return false;
            },
            timeoutMs));
        return found;
    }
    std::optional<atspi::Node> control(const QString &role, const QString &name, int timeoutMs = 10000)
    {
        return find([&](const atspi::Node &n) { return n.role == role && n.name == name; }, timeoutMs);
    }
    std::optional<atspi::Node> composer()
    {
        return find([](const atspi::Node &n) {
            return (n.role == QLatin1String("text") || n.role == QLatin1String("entry")) && n.name == uiText("assistant.placeholder");
        });
    }
    bool shows(const QString &text, int timeoutMs = 10000)
    {
        return find([&](const atspi::Node &n) { return n.name == text || n.text == text; }, timeoutMs).has_value();
    }
    // A left click in the middle of the control.
    bool click(const std::optional<atspi::Node> &node)
    {
        if (!node)
            return false;
        const QRect r = m_bus.extents(node->ref);
        if (r.isEmpty())
            return false;
        clickScreen(r.center());
        return true;
    }
    // What the page offers, for a failure's message.
    QString seen()
    {
        QStringList out;
        for (const atspi::Node &n : m_bus.walk(*m_app))
            out << n.role + QLatin1Char(':') + n.name + (n.text.isEmpty() || n.text == n.name ? QString() : QLatin1Char('=') + n.text);
        // Longer than a failure's message may be.
        qWarning().noquote() << out.join(QLatin1Char('\n'));
        return QStringLiteral("the page's objects are logged above");
    }
    bool pressNamed(const QString &name)
    {
        // A row's name may go on with its details.
        const auto node = find([&](const atspi::Node &n) {
            return !n.actions.isEmpty() && (n.name == name || n.name.startsWith(name + QStringLiteral(", ")));
        });
        return node && m_bus.press(*node);
    }
    bool arrived(const QString &path, int timeoutMs = 10000)
    {
        return m_run->waitForLog(QStringLiteral("[router] ") + path + QLatin1Char('\n'), timeoutMs);
    }
    // Tab until the field of that name has the keyboard focus.
    bool focusField(const QString &name)
    {
        return qmtest::spinUntil(
            [&] {
                const QList<atspi::Node> nodes = m_bus.walk(*m_app);
                if (std::any_of(nodes.begin(), nodes.end(),
                                [&](const atspi::Node &n) { return n.focused && n.name.compare(name, Qt::CaseInsensitive) == 0; }))
                    return true;
                pressKey(QStringLiteral("Tab"));
                return false;
            },
            10000);
    }

    // The folder dialog opened by the pick button: the chosen tree is typed and confirmed
    // with Enter; then the page shows it with its git line, and the link is stored.
    void pickThroughTheDialog(const QString &button, const QString &dialogTitle, const QString &folder)
    {
        QVERIFY2(click(control(QStringLiteral("push button"), button)), qPrintable(button));
        std::optional<xcb_window_t> dialog;
        QVERIFY2(qmtest::spinUntil([&] { return (dialog = m_x.findWindow(dialogTitle)) && m_x.isMapped(*dialog); }, 10000),
                 qPrintable(QStringLiteral("no dialog titled \"%1\"\n%2").arg(dialogTitle, m_run->log().right(800))));
        // Over the dark app, a dark dialog: its margin shows the dark set's page colour.
        const QPoint margin = m_x.geometry(*dialog).topLeft() + QPoint(3, 3);
        QVERIFY2(qmtest::spinUntil([&] { return m_x.pixel(margin) == 0x070B1A; }, 5000),
                 qPrintable(QString::number(m_x.pixel(margin), 16)));
        typeKeys(folder);
        pressKey(QStringLiteral("Return"));
        QVERIFY2(qmtest::spinUntil([&] { return !m_x.isMapped(*dialog); }, 5000), "the dialog stays open");
        // The keyboard back to the program's window, as a window manager gives it back.
        const std::optional<xcb_window_t> window = m_x.findWindow(QStringLiteral("Quillmor"));
        QVERIFY(window && xdotool({QStringLiteral("windowfocus"), QString::number(*window)}));
        QVERIFY2(shows(folder), qPrintable(m_run->log().right(800)));
        QVERIFY2(shows(uiText("fix.git.ready", QStringLiteral("branch"), QStringLiteral("main"))), qPrintable(m_run->log().right(800)));
        QVERIFY(qmtest::spinUntil([&] { return storedPref(QStringLiteral("qm.desktop.siteDir.") + kLinkedSite) == folder; }, 5000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_x.connected());
        QVERIFY(m_tmp.isValid());
        QVERIFY(startService());

        // The fake agent and a fake opener of links, first on the program's PATH (git and
        // the rest of the system behind them).
        const QByteArray path = qgetenv("PATH");
        m_claude.install(false);
        qputenv("PATH", path);
        qmtest::writeFile(m_claude.bin() + QStringLiteral("/xdg-open"), "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$QM_E2E_OPENED\"\n");
        QFile::setPermissions(m_claude.bin() + QStringLiteral("/xdg-open"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);

        QProcessEnvironment env = ProgramRun::onTheBus(m_origin);
        env.insert(QStringLiteral("PATH"), m_claude.bin() + QLatin1Char(':') + QString::fromLocal8Bit(path));
        env.insert(QStringLiteral("QM_E2E_OPENED"), m_tmp.filePath(QStringLiteral("opened")));
        env.remove(QStringLiteral("BROWSER"));
        // The desktop's notification service.
        QVERIFY2(m_desktop.start(), "no notification service on the session bus");
        m_env = env;
        // The site page, once signed in.
        m_run = std::make_unique<ProgramRun>(QStringList{QStringLiteral("quillmor://sites/") + kLinkedSite}, env);
        QVERIFY2(m_run->waitForLog(QStringLiteral("[router] /welcome"), 20000), qPrintable(m_run->log()));
        QVERIFY2(m_bus.connected(), "no accessibility bus");
        QVERIFY2(qmtest::spinUntil([&] { return (m_app = m_bus.application(QStringLiteral("quillmor"))).has_value(); }, 15000),
                 "the program is not on the accessibility bus");
        QVERIFY(pressNamed(uiText("auth.signIn")));
        QVERIFY(arrived(QStringLiteral("/login")));
        QVERIFY(focusField(uiText("auth.email")));
        typeKeys(QStringLiteral("demo@quillmor.example"));
        QVERIFY(focusField(uiText("auth.password")));
        typeKeys(QStringLiteral("demo-pass-2026"));
        pressKey(QStringLiteral("Return"));
        QVERIFY2(arrived(QStringLiteral("/sites/") + kLinkedSite, 15000), qPrintable(m_run->log()));
    }

    void cleanupTestCase() { stopService(); }

    // Without a share dialog the platform copies the text, for any program to paste.
    void shareCopiesTheReportToTheClipboard()
    {
        QVERIFY(click(control(QStringLiteral("push button"), uiText("reports.share"))));
        QVERIFY(shows(uiText("common.clipboardCopied")));
        const std::optional<QString> pasted = m_x.clipboardText();
        QVERIFY2(pasted && pasted->startsWith(QStringLiteral("Portfolio report · ")) && pasted->contains(QStringLiteral("://")),
                 qPrintable(pasted.value_or(QStringLiteral("(nobody owns the clipboard)"))));
    }

    void siteCardLinksTheFolderChosenInTheDialog()
    {
        pickThroughTheDialog(uiText("fix.pick"), uiText("fix.siteFolderTitle"), tree(QStringLiteral("site-tree")));
    }

    void fixPageLinksTheFolderChosenInTheDialog()
    {
        QVERIFY2(pressNamed(QStringLiteral("Mixed content on HTTPS pages")), qPrintable(seen()));
        QVERIFY(arrived(QStringLiteral("/sites/") + kLinkedSite + QStringLiteral("/issues/mixed_content")));
        QVERIFY(pressNamed(uiText("fix.cta")));
        QVERIFY(arrived(QStringLiteral("/fix/") + kLinkedSite + QStringLiteral("/mixed_content")));
        // The folder linked on the site page is the fix page's too; unlinked here, another
        // one is chosen.
        QVERIFY(shows(m_tmp.filePath(QStringLiteral("site-tree"))));
        QVERIFY(click(control(QStringLiteral("push button"), uiText("fix.unlink"))));
        QVERIFY(qmtest::spinUntil([&] { return !storedPref(QStringLiteral("qm.desktop.siteDir.") + kLinkedSite); }, 5000));
        pickThroughTheDialog(uiText("fix.pick"), uiText("fix.folderTitle"), tree(QStringLiteral("fix-tree")));
    }

    void linkInAnAnswerOpensOnAClick()
    {
        QVERIFY(pressNamed(uiText("assistant.brand")));
        QVERIFY(arrived(QStringLiteral("/assistant")));
        m_claude.setStdout(
            {qmtest::jsonLine({{QStringLiteral("type"), QStringLiteral("result")},
                               {QStringLiteral("result"), QStringLiteral("[The weekly report](https://example.com/report) is ready.")},
                               {QStringLiteral("num_turns"), 1}})});
        QVERIFY(click(composer()));
        typeKeys(QStringLiteral("Is the report ready?"));
        pressKey(QStringLiteral("Return"));
        const auto answer = find([](const atspi::Node &n) { return n.text == QLatin1String("The weekly report is ready."); });
        QVERIFY2(answer, qPrintable(seen()));
        // On the link, at the start of the answer's first line.
        const QRect r = m_bus.extents(answer->ref);
        QVERIFY(!r.isEmpty());
        clickScreen(r.topLeft() + QPoint(20, 10));
        QVERIFY2(qmtest::spinUntil([&] { return opened() == QLatin1String("https://example.com/report\n"); }, 5000),
                 qPrintable(opened() + m_run->log().right(800)));
    }

    void stoppedLocalRunShowsItsError()
    {
        m_claude.setStdout({});
        // The agent works until it is ended.
        m_claude.setEdit("exec /bin/sleep 60\n");
        QVERIFY(click(composer()));
        typeKeys(QStringLiteral("And the traffic?"));
        pressKey(QStringLiteral("Return"));
        QVERIFY(qmtest::spinUntil([&] { return m_claude.calls() == 2 && m_claude.alive(2); }, 10000));
        QVERIFY(click(control(QStringLiteral("push button"), uiText("assistant.stop"))));
        QVERIFY(qmtest::spinUntil([&] { return !m_claude.alive(2); }, 5000));
        const QString said =
            uiText("assistant.errors.generic", QStringLiteral("message"), QStringLiteral("Claude Code exited (-15) after "));
        const QString prefix = said.left(said.indexOf(QStringLiteral("after ")) + 6);
        QVERIFY2(find([&](const atspi::Node &n) { return n.text.startsWith(prefix) || n.name.startsWith(prefix); }),
                 qPrintable(m_run->log().right(800)));
        // Kept with the chat: the question and the error after it.
        const auto stored = [] {
            const QJsonArray m =
                QJsonDocument::fromJson(storedPref(QStringLiteral("qm.assistant.org_anatolia")).value_or(QString()).toUtf8())
                    .object()
                    .value(QStringLiteral("messages"))
                    .toArray();
            return m;
        };
        QVERIFY(qmtest::spinUntil([&] { return stored().size() == 4; }, 5000));
        QCOMPARE(stored()[2].toObject().value(QStringLiteral("content")).toString(), QStringLiteral("And the traffic?"));
        QVERIFY(stored()[3].toObject().value(QStringLiteral("error")).toBool());
        QVERIFY(stored()[3].toObject().value(QStringLiteral("content")).toString().startsWith(prefix));
    }

    // Started again, signed in from the keychain: the poll after start-up toasts the unread
    // notifications newer than what the program saw last, and a click on one opens its page.
    void notificationToastOpensItsPage()
    {
        m_run.reset();
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Tovrane"), QStringLiteral("Quillmor"))
            .setValue(QStringLiteral("qm.desktop.lastNotif"), QStringLiteral("2000-01-01T00:00:00Z"));
        m_desktop.toasts.clear();
        m_run = std::make_unique<ProgramRun>(QStringList{}, m_env);
        QVERIFY2(qmtest::spinUntil([&] { return !m_desktop.toasts.isEmpty(); }, 15000), qPrintable(m_run->log()));
        const RecordedToast toast = m_desktop.toasts.first();
        QCOMPARE(toast.appName, QStringLiteral("Quillmor"));
        QVERIFY(!toast.summary.isEmpty());
        const qsizetype routes = m_run->log().count(QStringLiteral("[router] "));
        // The program knows its toast once the service's answer is back: until then a click
        // is someone else's.
        const auto opened = [&] { return m_run->log().count(QStringLiteral("[router] ")) > routes; };
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         m_desktop.click(toast.id);
                         return qmtest::spinUntil(opened, 500);
                     },
                     10000),
                 qPrintable(m_run->log().right(600)));
    }
};

QM_TEST_GUILESS_MAIN(PlatformE2ETest)
#include "platform_e2e_test.moc"
