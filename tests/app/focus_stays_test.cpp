// The keyboard stays in the page, in the whole frame with its sidebar: after an action takes
// away the focused control, the focus goes to the next item of the list, or to the list, never
// back to the sidebar; and a page opened from the sidebar leaves it on a frame that a screen
// reader announces by the page's name.
#include "test_main.h"
#include "app_fixture.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "ui/layout/app_input.h"
#include "ui/layout/lazy_list.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/glass_card.h"
#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>

using namespace qm;

namespace {

QString readName(QWidget *w)
{
    QAccessibleInterface *a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
}

QString focusDescription(QWidget *w)
{
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(':') + readName(w) : QStringLiteral("nothing");
}

template <class T>
QList<T *> visibleChildren(QWidget *w)
{
    QList<T *> out;
    for (T *c : w->findChildren<T *>())
        if (c->isVisible())
            out << c;
    return out;
}

// The shown card of that name (a task's id), on the page.
ui::GlassCard *taskCard(QWidget *page, const QString &id)
{
    for (ui::GlassCard *c : visibleChildren<ui::GlassCard>(page))
        if (c->objectName() == id)
            return c;
    return nullptr;
}

ui::AppButton *activeButtonIn(QWidget *w, const QString &label)
{
    for (ui::AppButton *b : visibleChildren<ui::AppButton>(w))
        if (b->label() == label && b->isActive())
            return b;
    return nullptr;
}

} // namespace

class FocusStaysTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;
    std::unique_ptr<apptest::Shown> s;

    bool at(const QString &location, int ms = 8000)
    {
        return qmtest::spinUntil([&] { return s->router()->location() == location; }, ms);
    }

    // The demo account on the overview, in an active window.
    void signedIn()
    {
        f.resetWindow();
        s.reset();
        f.signInDemo();
        s = std::make_unique<apptest::Shown>(QSize(1360, 860));
        s->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s->window.get()));
        QVERIFY(at(QStringLiteral("/")));
    }

    void press(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        QVERIFY(qmtest::spinUntil([&] { return control->hasFocus(); }, 2000));
        QTest::keyClick(control, Qt::Key_Space);
    }

    // What has the keyboard: the focus, or (offscreen, a rebuilt page can leave the window
    // inactive for a moment) what takes it when the window is active again.
    QWidget *keyboard() const { return QApplication::focusWidget() ? QApplication::focusWidget() : s->window->focusWidget(); }

    // Where the focus is: inside the page, and not in the sidebar.
    bool inPage() const
    {
        QWidget *fw = keyboard();
        return fw && s->page() && (fw == s->page() || s->page()->isAncestorOf(fw));
    }

private Q_SLOTS:
    void initTestCase()
    {
        f.startAll();
        QAccessible::setActive(true);
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }

    void cleanupTestCase() { s.reset(); }

    // Rejecting a task takes its card away: the focus goes to the card now in its place.
    void aRejectedTaskLeavesTheFocusOnTheNextCard()
    {
        signedIn();
        s->router()->go(QStringLiteral("/todo"));
        QVERIFY(at(QStringLiteral("/todo")));
        ui::GlassCard *first = nullptr;
        QVERIFY(qmtest::spinUntil([&] { return (first = taskCard(s->page(), QStringLiteral("tsk_ana_3"))); }, 8000));
        QVERIFY(taskCard(s->page(), QStringLiteral("tsk_ana_4")));
        ui::AppButton *reject = activeButtonIn(first, i18n::tr(QStringLiteral("todo.reject")));
        QVERIFY(reject);
        const int loads = int(f.requests(QStringLiteral("tasks"), QStringLiteral("GET")).size());
        press(reject);
        QVERIFY(qmtest::spinUntil([&] { return !f.requests(QStringLiteral("tasks/tsk_ana_3/reject"), QStringLiteral("POST")).isEmpty(); },
                                  5000));
        QVERIFY(qmtest::spinUntil([&] { return int(f.requests(QStringLiteral("tasks"), QStringLiteral("GET")).size()) > loads; }, 5000));
        QVERIFY(qmtest::spinUntil([&] { return !taskCard(s->page(), QStringLiteral("tsk_ana_3")); }, 5000));
        // The next card holds the keyboard, on its own reject button.
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         ui::GlassCard *next = taskCard(s->page(), QStringLiteral("tsk_ana_4"));
                         return next && next->isAncestorOf(keyboard()) && readName(keyboard()) == i18n::tr(QStringLiteral("todo.reject"));
                     },
                     5000),
                 qPrintable(focusDescription(keyboard())));
    }

    // A keyword added through the sheet: the sheet's button goes, and the keyboard stays on
    // the keywords page (on the list or on what opened the sheet), never the sidebar.
    void anAddedKeywordLeavesTheFocusInThePage()
    {
        signedIn();
        const QString path = QStringLiteral("/sites/5e1a00000001/keywords");
        s->router()->push(path);
        QVERIFY(at(path));
        ui::AppButton *add = nullptr;
        QVERIFY(qmtest::spinUntil([&] { return (add = activeButtonIn(s->page(), i18n::tr(QStringLiteral("common.add")))); }, 8000));
        press(add);
        QPlainTextEdit *text = nullptr;
        QVERIFY(qmtest::spinUntil(
            [&] {
                const auto edits = visibleChildren<QPlainTextEdit>(s->window.get());
                return (text = edits.isEmpty() ? nullptr : edits.last()) != nullptr;
            },
            5000));
        text->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(text, QStringLiteral("kargo takip no"));
        ui::AppButton *confirm = nullptr;
        QVERIFY(qmtest::spinUntil(
            [&] {
                for (ui::AppButton *b : visibleChildren<ui::AppButton>(s->window.get()))
                    if (b->label() == i18n::tr(QStringLiteral("common.add")) && b->isActive() && !s->page()->isAncestorOf(b))
                        confirm = b;
                return confirm != nullptr;
            },
            5000));
        const int reads = int(f.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("GET")).size());
        press(confirm);
        QVERIFY(qmtest::spinUntil(
            [&] { return !f.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("POST")).isEmpty(); }, 5000));
        QVERIFY(qmtest::spinUntil(
            [&] { return int(f.requests(QStringLiteral("sites/5e1a00000001/keywords"), QStringLiteral("GET")).size()) > reads; }, 5000));
        // The page's body holds the keyboard while the list is rebuilt, and hands it on a turn
        // later: wait for where it ends.
        QVERIFY2(qmtest::spinUntil(
                     [&] {
                         return inPage()
                             && (readName(keyboard()) == i18n::tr(QStringLiteral("common.add"))
                                 || qobject_cast<ui::LazyList *>(keyboard()));
                     },
                     3000),
                 qPrintable(focusDescription(keyboard())));
    }

    // Opened from the sidebar, a page keeps the keyboard on its frame, which carries its name.
    void aPageFromTheSidebarNamesWhereTheFocusIs_data()
    {
        QTest::addColumn<QString>("entry"); // the sidebar's entry
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name"); // the page's name
        QTest::newRow("all sites") << i18n::tr(QStringLiteral("desktop.nav.allSites")) << "/sites"
                                   << i18n::tr(QStringLiteral("tabs.sites"));
        QTest::newRow("to-do") << i18n::tr(QStringLiteral("tabs.todo")) << "/todo" << i18n::tr(QStringLiteral("tabs.todo"));
        QTest::newRow("notifications") << i18n::tr(QStringLiteral("tabs.notifications")) << "/notifications"
                                       << i18n::tr(QStringLiteral("tabs.notifications"));
        QTest::newRow("settings") << i18n::tr(QStringLiteral("settings.title")) << "/settings"
                                  << i18n::tr(QStringLiteral("settings.title"));
    }
    void aPageFromTheSidebarNamesWhereTheFocusIs()
    {
        QFETCH(QString, entry);
        QFETCH(QString, path);
        QFETCH(QString, name);
        if (!s || s->router()->location().isEmpty() || AuthStore::instance().value().status != AuthStatus::signedIn)
            signedIn();
        // The sidebar's entry, pressed from the keyboard where it stands.
        QWidget *control = nullptr;
        QVERIFY(qmtest::spinUntil(
            [&] {
                for (QWidget *w : s->window->findChildren<QWidget *>())
                    if (w->isVisible() && !inPageOf(w) && (w->focusPolicy() & Qt::TabFocus) && readName(w).startsWith(entry))
                        return (control = w) != nullptr;
                return false;
            },
            5000));
        press(control);
        QVERIFY(at(path));
        QVERIFY2(qmtest::spinUntil([&] { return inPage() && readName(keyboard()) == name; }, 3000),
                 qPrintable(focusDescription(keyboard())));
    }

private:
    bool inPageOf(QWidget *w) const { return s->page() && s->page()->isAncestorOf(w); }
};

QM_TEST_MAIN(FocusStaysTest)
#include "focus_stays_test.moc"
