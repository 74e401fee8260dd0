// The program driven with the keyboard alone: Tab and Shift+Tab to move, Enter and Space
// to act, Escape to close, and typing only into the fields. Each step finds its control
// by what a screen reader would announce for the focused widget.
#include "test_main.h"
#include "app/routes.h"
#include "app_fixture.h"
#include "core/i18n.h"
#include "ui/feedback/dialogs.h"
#include <QAccessible>
#include <QApplication>

using namespace qm;

class KeyboardOnlyTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;
    std::unique_ptr<apptest::Shown> s;
    QStringList heard; // what focus landed on, for the failure message

    static QString announced(QWidget *w)
    {
        QAccessibleInterface *a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
        return a ? a->text(QAccessible::Name) : QString();
    }

    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : s->window.get(), k, mods);
        qmtest::settle();
    }

    // Tab (or Shift+Tab) until the focused widget announces `name`.
    bool tabTo(const QString &name, bool backwards = false, int limit = 250)
    {
        heard.clear();
        for (int i = 0; i < limit; ++i) {
            // Offscreen, a rebuilt page can leave the window inactive, also a moment after the
            // page changed; a desktop keeps it so.
            if (!s->window->isActiveWindow()) {
                QApplication::setActiveWindow(s->window.get());
                if (!QTest::qWaitForWindowActive(s->window.get(), 1000))
                    qWarning("the window did not become active again");
            }
            if (announced(QApplication::focusWidget()).compare(name, Qt::CaseInsensitive) == 0)
                return true;
            key(Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *fw = QApplication::focusWidget();
            heard << (fw ? QString::fromLatin1(fw->metaObject()->className()) + QLatin1Char(':') + announced(fw)
                         : QStringLiteral("none active=%1").arg(s->window->isActiveWindow()));
        }
        return false;
    }
    // A control the keyboard can reach announces `name` in the window.
    bool offered(const QString &name) const
    {
        for (QWidget *w : s->window->findChildren<QWidget *>())
            if (w->isVisible() && w->focusPolicy() & Qt::TabFocus && announced(w).compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    QString trail() const { return heard.mid(std::max<qsizetype>(0, heard.size() - 40)).join(QStringLiteral(" | ")); }

    bool at(const QString &location, int ms = 5000)
    {
        return qmtest::spinUntil([&] { return s->router()->location() == location; }, ms);
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startAll();
        QAccessible::setActive(true);
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }

    void signInOpenASiteCrawlSwitcherAndSignOut()
    {
        f.reset();
        router::pendingLocation.reset();
        s = std::make_unique<apptest::Shown>(QSize(1360, 860));
        s->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s->window.get()));
        qmtest::wait(session::bootstrapSession());
        QVERIFY(at(QStringLiteral("/welcome")));

        // Welcome → sign-in page; the e-mail field has the focus when it opens.
        QM_WAIT_OR_FAIL([&] { return offered(i18n::tr(QStringLiteral("auth.signIn"))); }, 10000);
        QVERIFY2(tabTo(i18n::tr(QStringLiteral("auth.signIn"))), qPrintable(trail()));
        key(Qt::Key_Space);
        QVERIFY(at(QStringLiteral("/login")));
        QVERIFY(qmtest::spinUntil(
            [] { return announced(QApplication::focusWidget()).compare(i18n::tr(QStringLiteral("auth.email")), Qt::CaseInsensitive) == 0; },
            2000));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo@quillmor.example"));
        key(Qt::Key_Tab);
        QCOMPARE(announced(QApplication::focusWidget()).toCaseFolded(), i18n::tr(QStringLiteral("auth.password")).toCaseFolded());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("demo-pass-2026"));
        key(Qt::Key_Return); // Enter submits
        QVERIFY(at(QStringLiteral("/"), 10000));

        // A site from the sidebar (backwards from where the focus is, to use Shift+Tab too).
        QM_WAIT_OR_FAIL([&] { return offered(QStringLiteral("Atlas Lojistik")); }, 10000);
        const QString site = QStringLiteral("Atlas Lojistik");
        QVERIFY2(tabTo(site, true), qPrintable(trail()));
        key(Qt::Key_Return);
        QVERIFY(at(QStringLiteral("/sites/5e1a00000005")));

        // Start a crawl.
        const QString crawl = i18n::tr(QStringLiteral("sites.crawlNow"));
        QM_WAIT_OR_FAIL([&] { return offered(crawl); }, 10000);
        QVERIFY2(tabTo(crawl), qPrintable(trail()));
        key(Qt::Key_Space);
        QVERIFY(qmtest::spinUntil([&] { return !f.requests(QStringLiteral("sites/5e1a00000005/crawl"), QStringLiteral("POST")).isEmpty(); },
                                  5000));

        // The organisation switcher opens from the sidebar's head and Escape closes it.
        QVERIFY2(tabTo(QStringLiteral("Anadolu Dijital Ajans"), true), qPrintable(trail()));
        key(Qt::Key_Return);
        QVERIFY(at(QStringLiteral("/org-switcher")));
        qmtest::settle();
        key(Qt::Key_Escape);
        QVERIFY(at(QStringLiteral("/sites/5e1a00000005")));

        // Sign out through the settings hub: its last group.
        QVERIFY2(tabTo(i18n::tr(QStringLiteral("settings.title"))), qPrintable(trail()));
        key(Qt::Key_Return);
        QVERIFY(at(QStringLiteral("/settings")));
        QM_WAIT_OR_FAIL([&] { return offered(i18n::tr(QStringLiteral("auth.signOut"))); }, 10000);
        const QString signOut = i18n::tr(QStringLiteral("auth.signOut"));
        QVERIFY2(tabTo(signOut), qPrintable(trail()));
        key(Qt::Key_Return);
        // The confirmation takes the focus; its confirm button carries the same label.
        ui::ConfirmDialog *dialog = nullptr;
        QVERIFY(qmtest::spinUntil([&] { return (dialog = s->window->findChild<ui::ConfirmDialog *>()) && dialog->isVisible(); }, 3000));
        QVERIFY(qmtest::spinUntil([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }, 2000));
        QVERIFY2(tabTo(signOut, false, 10), qPrintable(trail()));
        QVERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        key(Qt::Key_Return);
        QVERIFY(at(QStringLiteral("/welcome"), 10000));
        QVERIFY(qmtest::spinUntil([&] { return !f.requests(QStringLiteral("auth/logout"), QStringLiteral("POST")).isEmpty(); }, 5000));
        QVERIFY(AuthStore::instance().value().status == AuthStatus::signedOut);
    }
};

QM_TEST_MAIN(KeyboardOnlyTest)
#include "keyboard_only_test.moc"
