// The More tab, the organisation switcher and e-mail verification against the stand-in:
// the organisation row by the number of organisations, the initials, sign-out; picking
// and switching organisations with the data fetched again; the code flow.
#include "test_main.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "features/more/more_screen.h"
#include "features/more/org_switcher_screen.h"
#include "features/more/verify_email_screen.h"
#include "org_fixture.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/async_body.h"
#include "ui/feedback/error_box.h"
#include "ui/icon.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"
#include <QAccessible>
#include <QScopeGuard>
#include <QWindow>

using namespace qmtest;

namespace {

// The state comes back by value, so a caller holds a snapshot that later sign-ins, switches or
// sign-outs do not change. Tests call this again after an action instead of keeping an earlier
// result.
qm::AuthState auth() { return qm::AuthStore::instance().value(); }

QString currentOrg()
{
    // One snapshot serves both the check and the read, so the organisation cannot go away between
    // them. Without an organisation the result is an empty string.
    const auto a = auth();
    return a.org ? qm::OrgSummary(*a.org).id() : QString();
}

// The mark of an organisation's card as assistive technology reads it: "current" for the
// checked card, "switching" while its switch runs, "" for none.
QString markOf(QWidget *card)
{
    // A missing card gets a text of its own. If it gave the empty string, a test that expects a
    // card without a mark would also pass when the card is not there at all.
    QAccessibleInterface *read = card ? QAccessible::queryAccessibleInterface(card) : nullptr;
    if (!read)
        return QStringLiteral("no card");
    const QAccessible::State s = read->state();
    // Busy is tested before checked, so a card carrying both states reads as "switching".
    return s.busy ? QStringLiteral("switching") : s.checked ? QStringLiteral("current") : QString();
}

// Compares the whole title exactly, in the language shown, and returns the first match or null.
// Some callers press the result directly, so they count on the row being there already.
qm::ui::AppListItem *listItem(const QWidget *w, const QString &title)
{
    for (auto *i : shown<qm::ui::AppListItem>(w))
        if (i->titleText() == title)
            return i;
    return nullptr;
}

} // namespace

// Apart from the initials, the tests share one pattern: put an account into the AuthStore, show a
// screen through the fixture, press its widgets through their accessibility interface or with
// mouse events, then read the outcome from the store, the request log, the opened routes, the
// toasts or the PopRecorder. Scripted replies are set before the press that triggers the request,
// and a PopRecorder is created before the screen it observes.
class MoreOrgTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    // Qt Test calls this before each data row as well as before each plain test. The tests compare
    // absolute request counts, such as exactly one POST, so a row relies on starting afresh.
    void init() { fx.reset(); }

    void initials_data()
    {
        QTest::addColumn<QJsonValue>("user");
        QTest::addColumn<QString>("initials");
        // Two letters at most: the third word adds nothing, and the lower-case "a" and "n" come
        // out as "AN".
        QTest::newRow("three words") << QJsonValue(QJsonObject{{"name", "ayşe nur çelik"}, {"email", "a@x.example"}})
                                     << QString::fromUtf8("AN");
        QTest::newRow("no name") << QJsonValue(QJsonObject{{"email", "kerem@x.example"}}) << "K";
        // An empty name differs from an absent one. The row above falls back to the e-mail and
        // gives "K"; here the name is present, so there is no fallback and the result is empty.
        QTest::newRow("empty name") << QJsonValue(QJsonObject{{"name", ""}, {"email", "kerem@x.example"}}) << "";
        // Leading, doubled and trailing blanks must not count as words, otherwise a blank could
        // take the place of "D" or "A".
        QTest::newRow("double blanks") << QJsonValue(QJsonObject{{"name", "  Derya  Aksoy "}}) << "DA";
        QTest::newRow("no user") << QJsonValue() << "?";
    }
    void initials()
    {
        QFETCH(QJsonValue, user);
        QFETCH(QString, initials);
        // A null JSON value is not an object and becomes an empty optional, which is how the "no
        // user" row reaches the "?" case.
        const auto u = user.isObject() ? std::optional(user.toObject()) : std::nullopt;
        QCOMPARE(qm::more::initialsOf(u), initials);
    }

    void orgRow_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        // This flag decides four expectations at once: the chevron, whether the row can be
        // pressed, the badge with the count, and the route opened by a press.
        QTest::addColumn<bool>("several");
        QTest::newRow("two organisations") << "demo@quillmor.example"
                                           << "demo-pass-2026" << true;
        QTest::newRow("one organisation") << "ayse@anadoludijital.example"
                                          << "ayse-pass-2026" << false;
    }
    void orgRow()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, several);
        fx.signIn(email, password);
        auto *screen = fx.show(new qm::MoreScreen);
        QVERIFY(spinUntil([&] { return named<qm::ui::AppListItem>(screen, "orgRow"); }, 2000));
        auto *row = named<qm::ui::AppListItem>(screen, "orgRow");
        QVERIFY(row);
        QCOMPARE(row->titleText(), QString("Anadolu Dijital Ajans"));
        QCOMPARE(row->showsChevron(), several);
        QCOMPARE(row->accessiblePressable(), several);
        // The count is shown just when there is a choice to make: "2" for the account with two
        // organisations, and no badge at all, not a "1", for the other.
        QCOMPARE(badgeTexts(row), several ? QStringList{"2"} : QStringList{});
        if (several) {
            row->accessiblePress();
            settle();
            QCOMPARE(fx.opened, QStringList{"push /org-switcher"});
        }
        // Both accounts are expected to have these two rows. They are waited for separately
        // because the organisation row being there does not prove that they are.
        QVERIFY(spinUntil([&] { return listItem(screen, "Billing") && listItem(screen, "Members"); }, 2000));
        QStringList titles;
        for (auto *i : shown<qm::ui::AppListItem>(screen))
            titles << i->titleText();
        QVERIFY2(listItem(screen, "Billing") && listItem(screen, "Members"), qPrintable(titles.join('|')));
        QVERIFY(textsIn(screen).contains("VERSION 1.3.2 · TOVRANE"));
    }

    void withoutOrganisation()
    {
        // Setting the user directly, without signing in, leaves the store with a user but no
        // organisation. The next line checks that this precondition really holds.
        qm::AuthStore::instance().setUser(QJsonObject{{"name", "Derya Aksoy"}, {"email", "demo@quillmor.example"}});
        QVERIFY(!auth().org);
        auto *screen = fx.show(new qm::MoreScreen);
        QVERIFY(spinUntil([&] { return listItem(screen, "Sign out"); }, 2000));
        QVERIFY(!named(screen, "orgRow"));
        QVERIFY(shown<qm::ui::PlanBadge>(screen).isEmpty());
        QVERIFY(listItem(screen, "Quillmor AI") && listItem(screen, "Privacy policy") && listItem(screen, "Sign out"));
        QVERIFY(textsIn(screen).contains("Derya Aksoy"));
    }

    void signOut_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("dismissed") << false;
        QTest::newRow("confirmed") << true;
    }
    void signOut()
    {
        QFETCH(bool, confirm);
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new qm::MoreScreen);
        // The press does not sign out by itself; it opens a dialog, and the value given to finish
        // below is the user's answer.
        listItem(screen, "Sign out")->accessiblePress();
        auto *box = dialog(fx);
        QVERIFY(box);
        box->finish(confirm);
        if (confirm)
            QVERIFY(spinUntil([] { return !auth().user; }, 5000));
        else
            qmtest::expectNothingFor(100);
        // Dismissing must keep the user and confirming must remove it. In the dismissed case the
        // 100 ms spent waiting above give a wrong sign-out time to show before this check.
        QCOMPARE(auth().user.has_value(), !confirm);
    }

    void pickCurrentCloses()
    {
        PopRecorder pops;
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new qm::OrgSwitcherScreen);
        auto *current = named<qm::ui::GlassCard>(screen, "org_anatolia");
        QVERIFY(current);
        QCOMPARE(markOf(current), QString("current"));
        QCOMPARE(markOf(named<qm::ui::GlassCard>(screen, "org_bosphorus")), QString());
        current->accessiblePress();
        settle();
        // Picking the organisation that is already current closes the page as a finished choice,
        // and the count below shows that no switch request goes out for it.
        QCOMPARE(pops.popped, QList<const QWidget *>{screen});
        QCOMPARE(count(fx, "orgs/org_anatolia/switch", "POST"), 0);
    }

    // A card is one painted view: assistive technology reads its texts as its name, in the
    // language shown, which follows a switch of language while the page is open.
    void cardReadsItsTexts_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("other");
        QTest::newRow("English") << "en"
                                 << "Anadolu Dijital Ajans Owner AGENCY" << QString::fromUtf8("Boğaziçi Yayın Grubu Viewer PRO");
        QTest::newRow("switched to Turkish") << "tr"
                                             << "Anadolu Dijital Ajans Sahip AGENCY"
                                             << QString::fromUtf8("Boğaziçi Yayın Grubu İzleyici PRO");
    }
    void cardReadsItsTexts()
    {
        QFETCH(QString, language);
        QFETCH(QString, current);
        QFETCH(QString, other);
        // The language is shared by the whole process, and a failing comparison returns from the
        // test early. The guard therefore restores English on every way out, since other tests
        // compare English texts.
        const auto back = qScopeGuard([] {
            wait(qm::I18n::use(QStringLiteral("en")));
            qm::ui::announceLanguageChange();
        });
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new qm::OrgSwitcherScreen);
        // The cards must exist in English before the language changes. Otherwise they would be
        // built in the new language and the test would not show that open cards follow the switch.
        QVERIFY(spinUntil([&] { return named<qm::ui::GlassCard>(screen, "org_bosphorus"); }, 5000));
        // As the language sheet does it.
        wait(qm::I18n::use(language));
        qm::ui::announceLanguageChange();
        const auto nameOf = [&](const char *id) {
            QWidget *card = named<qm::ui::GlassCard>(screen, id);
            QAccessibleInterface *read = card ? QAccessible::queryAccessibleInterface(card) : nullptr;
            // The role is part of the check: a missing card or one that is not a radio button
            // gives an empty name, which matches neither expected text.
            return read && read->role() == QAccessible::RadioButton ? read->text(QAccessible::Name) : QString();
        };
        QCOMPARE(nameOf("org_anatolia"), current);
        QCOMPARE(nameOf("org_bosphorus"), other);
    }

    void switchRefetches()
    {
        PopRecorder pops;
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        // A page that watches organisation data stays open behind the switcher.
        auto *behind =
            new qm::ui::AsyncBody<qm::providers::Maps>([](const qm::providers::Maps &) { return new QWidget; }, [] { return new QWidget; });
        // Watching starts the first load, so the members count reaches 1 below before the switcher
        // is shown. That is the baseline for the refetch.
        behind->watch(qm::providers::membersProvider);
        // The widget gets no parent here, so this pointer owns it and keeps it watching until the
        // test ends.
        std::unique_ptr<QWidget> keep(behind);
        QVERIFY(spinUntil([&] { return count(fx, "members") == 1; }, 5000));
        auto *screen = fx.show(new qm::OrgSwitcherScreen);
        // The 200 ms delay holds the reply back long enough to observe the state in between. With
        // an immediate answer the switch could be over before settle returns, and the "switching"
        // mark would be missed.
        fx.service.server->script(qm::standin::Script::delayed("orgs/org_bosphorus/switch", 200));
        named<qm::ui::GlassCard>(screen, "org_bosphorus")->accessiblePress();
        settle();
        QCOMPARE(screen->switching(), std::optional<QString>("org_bosphorus"));
        QCOMPARE(markOf(named<qm::ui::GlassCard>(screen, "org_bosphorus")), QString("switching"));
        // The old organisation keeps its mark until the switch is done.
        QCOMPARE(markOf(named<qm::ui::GlassCard>(screen, "org_anatolia")), QString("current"));
        QVERIFY(spinUntil([&] { return !pops.popped.isEmpty(); }, 5000));
        QCOMPARE(pops.popped, QList<const QWidget *>{screen});
        // No wait lies between noticing the close and this check, so the new organisation must be
        // in the store by the time the page closes.
        QCOMPARE(currentOrg(), QString("org_bosphorus"));
        QVERIFY(!screen->switching());
        QVERIFY(toastTexts().isEmpty());
        // One load from the first watch plus one after the switch makes two. The page behind asks
        // again on its own; nothing in the test reloads it.
        QVERIFY(spinUntil([&] { return count(fx, "members") == 2; }, 5000));
        QCOMPARE(count(fx, "members"), 2);
    }

    // A click is a press and a release; the sign-in state may change in between (the user
    // reloaded after an earlier switch, the list of organisations read again). The card
    // under the pointer stays the one pressed, so the click still switches, also at 500.
    void clickSurvivesRefresh_data()
    {
        QTest::addColumn<int>("more");
        QTest::addColumn<QString>("change");
        // The account already has two organisations, so 0 and 498 more give lists of 2 and 500.
        // With three kinds of change that makes six rows.
        for (int more : {0, 498}) {
            const QByteArray n = QByteArray::number(more + 2) + " organisations, ";
            QTest::newRow(n + "user reloaded") << more << "user";
            QTest::newRow(n + "same organisations read again") << more << "orgs";
            QTest::newRow(n + "an organisation renamed") << more << "renamed";
        }
    }
    void clickSurvivesRefresh()
    {
        QFETCH(int, more);
        QFETCH(QString, change);
        if (more > 0)
            QCOMPARE(int(fx.service.server->addOrgs("demo@quillmor.example", more).size()), more);
        // Signing in comes after the organisations are added, because the list in the store is
        // compared right afterwards and must already include them.
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        QCOMPARE(int(auth().orgs.size()), more + 2);
        auto *screen = fx.show(new qm::OrgSwitcherScreen);
        QVERIFY(spinUntil([&] { return named<qm::ui::GlassCard>(screen, "org_bosphorus"); }, 5000));
        QWidget *card = named<qm::ui::GlassCard>(screen, "org_bosphorus");
        // Mouse events go to the native window, so Qt itself finds the widget that receives them.
        // Sent straight to the card, they would not show whether the press and the release still
        // meet on the same one.
        QWindow *window = screen->window()->windowHandle();
        QVERIFY(window);
        // The point is worked out once, in the coordinates of the top-level window, and used for
        // both events. The release thus lands where the press did, even if the cards were laid out
        // anew in between.
        const QPoint at = card->mapTo(screen->window(), card->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        if (change == QLatin1String("user")) {
            qm::AuthStore::instance().setUser(*auth().user);
        } else {
            // This is a copy, so the store sees nothing until setOrgs. In the "renamed" case just
            // the name of the second entry changes and its id stays, so the card still stands for
            // the same organisation.
            QList<QJsonObject> orgs = auth().orgs;
            if (change == QLatin1String("renamed"))
                orgs[1].insert(QStringLiteral("name"), QStringLiteral("Boğaziçi Yayın Grubu A.Ş."));
            qm::AuthStore::instance().setOrgs(orgs);
        }
        // The program is back in its event loop before the release comes: what the change
        // let go of is gone by then.
        settle();
        // Turning the event loop from within a test does not reliably carry out deleteLater calls,
        // so they are delivered explicitly. Otherwise a replaced card could still be alive, take
        // the release and hide the fault this test looks for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        // Exactly one request: a lost click would leave the count at 0, and a click handled twice
        // would take it past 1.
        QVERIFY(spinUntil([&] { return count(fx, "orgs/org_bosphorus/switch", "POST") == 1; }, 5000));
        QVERIFY(spinUntil([] { return currentOrg() == QLatin1String("org_bosphorus"); }, 5000));
        // Only the cards in view exist.
        QVERIFY(shown<qm::ui::GlassCard>(screen).size() < 40);
    }

    void failedSwitch()
    {
        PopRecorder pops;
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new qm::OrgSwitcherScreen);
        fx.service.server->script(
            qm::standin::Script::answer("orgs/org_bosphorus/switch", 403, QJsonObject{{"error", "forbidden"}, {"message", "No access"}}));
        named<qm::ui::GlassCard>(screen, "org_bosphorus")->accessiblePress();
        // The toast marks the end of the failed attempt, so the checks after it need no further
        // wait. It carries the message of the reply as it stands, not a general text.
        QVERIFY(spinUntil([&] { return !toastTexts().isEmpty(); }, 5000));
        QCOMPARE(toastTexts(), QStringList{"No access"});
        QVERIFY(pops.popped.isEmpty());
        QVERIFY(!screen->switching());
        // A refused switch leaves everything as it was: the page stays open, no card is busy, and
        // the old organisation is still current in the store and on its card.
        QCOMPARE(currentOrg(), QString("org_anatolia"));
        QCOMPARE(markOf(named<qm::ui::GlassCard>(screen, "org_anatolia")), QString("current"));
    }

    void alreadyVerified()
    {
        PopRecorder pops;
        fx.signIn("demo@quillmor.example", "demo-pass-2026");
        auto *screen = fx.show(new qm::VerifyEmailScreen);
        QVERIFY(textsIn(screen).contains("Your e-mail address is already verified."));
        QCOMPARE(buttonLabels(screen), QStringList{"Close"});
        buttonLabelled(screen, "Close")->accessiblePress();
        QCOMPARE(pops.popped.size(), 1);
        // For a verified address the page offers nothing but closing, and neither opening nor
        // closing it asks for a code.
        QCOMPARE(count(fx, "me/verify-email/request", "POST"), 0);
    }

    void codeFlow()
    {
        PopRecorder pops;
        fx.signIn("fresh@quillmor.example", "fresh-pass-2026");
        auto *screen = fx.show(new qm::VerifyEmailScreen);
        QVERIFY(textsIn(screen).contains("We will send a 6-digit code to fresh@quillmor.example. Enter it below to confirm the address."));
        // Opening the page must not send a code by itself. The wait gives an unwanted request time
        // to reach the log before it is counted.
        qmtest::expectNothingFor(100);
        QCOMPARE(count(fx, "me/verify-email/request", "POST"), 0);
        QCOMPARE(screen->sendButton()->label(), QString("Send code"));
        QVERIFY(!screen->verifyButton()->isActive());

        screen->sendButton()->accessiblePress();
        // Both conditions are needed: the send must have been recorded as done and the page must
        // be free again before the label and the toast are compared.
        QVERIFY(spinUntil([&] { return screen->wasSent() && !screen->isBusy(); }, 5000));
        QCOMPARE(fx.service.requests("me/verify-email/request", "POST")[0].json(), QJsonObject{});
        QCOMPARE(screen->sendButton()->label(), QString("Resend code"));
        QCOMPARE(toastTexts(), QStringList{"Code sent. Check your inbox."});

        // Five digits leave the verify button inactive and six make it active, whether or not the
        // code is right.
        screen->code()->setText("12345");
        QVERIFY(!screen->verifyButton()->isActive());
        screen->code()->setText("654321");
        QVERIFY(screen->verifyButton()->isActive());
        screen->verifyButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return !screen->isBusy() && !shown<qm::ui::ErrorBox>(screen).isEmpty(); }, 5000));
        QVERIFY(!shown<qm::ui::ErrorBox>(screen).isEmpty());
        QCOMPARE(screen->code()->text(), QString("654321"));
        QVERIFY(pops.popped.isEmpty());

        screen->code()->setText("123456");
        screen->verifyButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return !pops.popped.isEmpty(); }, 5000));
        // The refused attempt is in the log too, so the last request is the one carrying the
        // accepted code.
        QCOMPARE(fx.service.requests("me/verify-email", "POST").last().json(), (QJsonObject{{"code", "123456"}}));
        // The flag is read from the store, not the screen: success must also update the signed-in
        // user.
        QVERIFY(qm::MeUser(*auth().user).emailVerified());
        QVERIFY(toastTexts().contains("Your e-mail address is verified."));
    }

    void replyWithoutFlag()
    {
        PopRecorder pops;
        fx.signIn("fresh@quillmor.example", "fresh-pass-2026");
        auto *screen = fx.show(new qm::VerifyEmailScreen);
        // The scripted reply reports success but says nothing about the address being verified.
        // The page still closes with its toast, while the user in the store keeps the unverified
        // state, because no flag came to change it.
        fx.service.server->script(qm::standin::Script::answer("me/verify-email", 200, envelope(QJsonObject{{"ok", true}})));
        // No code was requested first: a typed six-digit code can be verified without pressing the
        // send button.
        screen->code()->setText("123456");
        screen->verifyButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return !pops.popped.isEmpty(); }, 5000));
        QVERIFY(!qm::MeUser(*auth().user).emailVerified());
        QVERIFY(toastTexts().contains("Your e-mail address is verified."));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included here after it.
QM_TEST_MAIN(MoreOrgTest)
#include "more_org_test.moc"
