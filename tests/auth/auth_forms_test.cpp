/*
 * Drives the sign-in, registration, recovery and cancel-deletion pages through a router against a
 * scripted server and checks the route each outcome ends on. A navigation test opens its own
 * window, builds a stack of pages with go and push, takes the top page by its type, fills the
 * fields and presses a button. It then waits for an error box, a busy state or a location, and
 * reads the recorded request only after that wait. The table tests check a static rule and the
 * live button against the same row. One server fixture serves the whole class, so requests and
 * registered accounts must not be assumed fresh in each row.
 */
#include "test_main.h"
#include "app/config_gate.h"
#include "app/routes.h"
#include "app_fixture.h"
#include "core/links.h"
#include "demo_account.h"
#include "features/auth/auth_parts.h"
#include "features/auth/cancel_deletion_screen.h"
#include "features/auth/forgot_screen.h"
#include "features/auth/login_screen.h"
#include "features/auth/register_screen.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/toast.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/toggle_switch.h"
#include "ui/text_controller.h"
#include <QJsonDocument>

using namespace qm;

namespace {

// The server knows this pair as an account awaiting deletion: auth/cancel-deletion refuses it with
// the password "wrong" and accepts it with kPendingPass.
const QString kPending = QStringLiteral("pending@quillmor.example");
const QString kPendingPass = QStringLiteral("pending-pass-2026");

// Gives the JSON of the newest POST to the path, so after a retry it is the retry that is seen. It
// tells nothing about how many were sent; a test that cares counts f.requests itself.
QJsonObject lastBody(apptest::AppFixture &f, const char *path)
{
    const auto reqs = f.requests(QString::fromLatin1(path), QStringLiteral("POST"));
    // last() must not be called on an empty list. An empty object makes the caller's comparison
    // fail with a readable message instead.
    return reqs.isEmpty() ? QJsonObject() : reqs.last().json();
}

// Sorted names let a test compare the whole set with a literal list, so an unexpected extra field
// fails just as a missing one does.
QStringList keys(const QJsonObject &o)
{
    QStringList k = o.keys();
    k.sort();
    return k;
}

// Null when the page on top is of another type, which is how a test notices that the navigation
// went elsewhere. Call it again after each move: the result belongs to the page shown at that
// moment.
template <class Page>
Page *shownPage(apptest::Shown &s)
{
    return qobject_cast<Page *>(s.page());
}

} // namespace

// The sign-in, registration and recovery forms: when their buttons are enabled, what they
// send, and where they lead.
class AuthFormsTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

private Q_SLOTS:
    // Qt Test calls this once before the first test, so the server and its configuration are
    // shared by all that follow.
    void initTestCase() { f.startWithConfig(); }
    // Qt Test calls this before each data row as well as before each plain test.
    void init() { f.resetWindow(); }

    void signInEnabled_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("both empty") << ""
                                    << "" << false;
        QTest::newRow("no password") << "a@b.example"
                                     << "" << false;
        QTest::newRow("no e-mail") << ""
                                   << "secret" << false;
        // Emptiness is tested on the text as typed: three blanks count as an e-mail for the
        // button, although the request later trims it.
        QTest::newRow("e-mail of blanks") << "   "
                                          << "secret" << true;
        QTest::newRow("both") << "a@b.example"
                              << "x" << true;
    }
    void signInEnabled()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QCOMPARE(LoginForm::canSubmit(email, password, LoginForm::Busy::none), enabled);
        // Busy wins over the texts: even the row with both fields filled is refused while a
        // password sign-in is running.
        QVERIFY(!LoginForm::canSubmit(email, password, LoginForm::Busy::password));
        LoginForm form;
        form.email()->setText(email);
        form.password()->setText(password);
        // The same row through real fields, which proves that the button follows the text changes
        // and not just that the rule is right.
        QCOMPARE(form.signInButton()->isActive(), enabled);
    }

    // Two attempts on one page. Asking for a site while signed out leads to /welcome and parks the
    // wanted location; the first attempt is refused, the second succeeds and goes to the parked
    // location, not to the overview.
    void signInSendsTheTypedTextsAndLandsOnTheParkedPage()
    {
        apptest::Shown s;
        // The query is part of what is parked: "?tab=2" must still be there after the sign-in.
        s.router()->go(QStringLiteral("/sites/anything?tab=2"));
        QCOMPARE(s.router()->location(), QStringLiteral("/welcome"));
        s.router()->push(QStringLiteral("/login"));
        auto *login = shownPage<LoginScreen>(s);
        QVERIFY(login && login->form());
        // The delay keeps the request in flight while the busy state and the second press are
        // checked. With an immediate answer those checks would depend on timing.
        f.server->script(standin::Script::delayed(QStringLiteral("auth/login"), 300));
        // Blanks on both fields show the different treatment: the e-mail loses them, while the
        // password keeps its leading blank and is therefore wrong.
        login->form()->email()->setText(QStringLiteral("  ") + qmtest::kEmail + QStringLiteral(" "));
        login->form()->password()->setText(QStringLiteral(" ") + qmtest::kPassword);
        login->form()->signInButton()->accessiblePress();
        // Read with no event loop in between, so busy has to be set within the press itself. That
        // is what stops a quick second press.
        QCOMPARE(login->form()->busy(), LoginForm::Busy::password);
        QVERIFY(login->form()->signInButton()->isBusy());
        login->form()->signInButton()->accessiblePress(); // no second request
        // The password as typed (here refused), the e-mail trimmed.
        QTRY_VERIFY(login->form()->busy() == LoginForm::Busy::none);
        // Two presses, one request.
        QCOMPARE(f.requests(QStringLiteral("auth/login"), QStringLiteral("POST")).size(), 1);
        const QJsonObject body = lastBody(f, "auth/login");
        QCOMPARE(keys(body), (QStringList{"device", "email", "password"}));
        QCOMPARE(body.value("email").toString(), qmtest::kEmail);
        QCOMPARE(body.value("password").toString(), QStringLiteral(" ") + qmtest::kPassword);
        QCOMPARE(body.value("device").toObject().value("platform").toString(), QStringLiteral("windows"));
        QVERIFY(login->form()->errorBox());

        // A new press clears the box before the request goes out; success leaves by the redirect.
        f.server->script(standin::Script::delayed(QStringLiteral("auth/login"), 200));
        // Only the password is corrected. The e-mail field still holds its blanks, so this attempt
        // succeeds through the trimming as well.
        login->form()->password()->setText(qmtest::kPassword);
        login->form()->signInButton()->accessiblePress();
        QVERIFY(!login->form()->errorBox());
        QTRY_COMPARE(s.router()->location(), QStringLiteral("/sites/anything?tab=2"));
        // The parked location is used once. Left in place, it could send a later sign-in to this
        // old page.
        QVERIFY(!router::pendingLocation);
    }

    // This refusal is not shown as an error on the form: it moves the user to another page and
    // carries the address along in the route's query.
    void deletionPendingOpensTheCancelPageWithTheTypedAddress()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/login"));
        auto *login = shownPage<LoginScreen>(s);
        QVERIFY(login);
        QJsonObject refusal{{"error", "deletion_pending"}, {"message", "scheduled"}};
        // The scripted answer does not depend on the account, so any non-empty address and
        // password reach it.
        f.server->script(standin::Script::answer(QStringLiteral("auth/login"), 403, refusal));
        // The blanks and the plus sign are there to test the query encoding: an unescaped plus may
        // be read back as a blank. The address must arrive exactly as typed, untrimmed.
        const QString typed = QStringLiteral(" ada+test @x.example");
        login->form()->email()->setText(typed);
        login->form()->password()->setText(QStringLiteral("pw"));
        login->form()->signInButton()->accessiblePress();
        QTRY_COMPARE(s.router()->path(), QStringLiteral("/cancel-deletion"));
        // The sign-in page is still read here after the move, so it has to stay alive below the
        // new page, and idle for when the user comes back.
        QVERIFY(!login->form()->errorBox());
        QCOMPARE(login->form()->busy(), LoginForm::Busy::none);
        qmtest::settle();
        auto *cancel = shownPage<CancelDeletionScreen>(s);
        QVERIFY(cancel);
        QCOMPARE(cancel->email()->text(), typed);
    }

    // The stack starts as welcome, login, cancel-deletion. Success replaces the top entry, giving
    // welcome, login, login.
    void cancelDeletionSendsAndReplacesItselfByLogin()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/welcome"));
        s.router()->push(QStringLiteral("/login"));
        s.router()->push(QStringLiteral("/cancel-deletion?email=") + Routes::encodeQueryComponent(kPending));
        qmtest::settle();
        auto *cancel = shownPage<CancelDeletionScreen>(s);
        QVERIFY(cancel);
        QCOMPARE(cancel->email()->text(), kPending);
        // The address from the query fills one field only; without a password the button stays
        // off.
        QVERIFY(!cancel->cancelButton()->isActive());
        cancel->password()->setText(QStringLiteral("wrong"));
        cancel->cancelButton()->accessiblePress();
        QTRY_VERIFY(cancel->errorBox());
        // The whole object is compared, so unlike the sign-in this request must carry no device
        // entry.
        QCOMPARE(lastBody(f, "auth/cancel-deletion"), (QJsonObject{{"email", kPending}, {"password", "wrong"}}));

        cancel->password()->setText(kPendingPass);
        cancel->cancelButton()->accessiblePress();
        QTRY_COMPARE(s.router()->location(), QStringLiteral("/login"));
        // Exactly one toast: the refused attempt before it reported through the error box alone.
        QCOMPARE(Toast::entries().size(), 1);
        QCOMPARE(Toast::entries().first()->text(), i18n::tr(QStringLiteral("deleteAccount.cancelled")));
        // Back from the sign-in page does not return to the cancelled page.
        QVERIFY(s.router()->pop());
        // This is the /login pushed at the start. Had the page been pushed over instead of
        // replaced, /cancel-deletion would show here.
        QCOMPARE(s.router()->location(), QStringLiteral("/login"));
    }

    // The query is optional: the page must open without it. The comparison accepts a null or an
    // empty string, as Qt treats the two as equal.
    void cancelDeletionWithoutTheQueryHasAnEmptyField()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/cancel-deletion"));
        qmtest::settle();
        auto *cancel = shownPage<CancelDeletionScreen>(s);
        QVERIFY(cancel);
        QCOMPARE(cancel->email()->text(), QString());
    }

    // Each refused row breaks a single rule of the "all good" row, so a failure points at that
    // rule. The name needs two characters after trimming, the address is judged untrimmed, the
    // password needs eight characters and consent must be given.
    void registrationValid_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("consent");
        QTest::addColumn<bool>("valid");
        QTest::newRow("all good") << "Ada"
                                  << "ada@x.example"
                                  << "12345678" << true << true;
        QTest::newRow("one letter") << "A"
                                    << "ada@x.example"
                                    << "12345678" << true << false;
        // Five characters as typed but one after trimming, so it is refused; " Ad " below has two
        // left and passes.
        QTest::newRow("one letter between blanks") << "  A  "
                                                   << "ada@x.example"
                                                   << "12345678" << true << false;
        QTest::newRow("two letters between blanks") << " Ad "
                                                    << "ada@x.example"
                                                    << "12345678" << true << true;
        QTest::newRow("no dot after the at") << "Ada"
                                             << "ada@example"
                                             << "12345678" << true << false;
        QTest::newRow("two ats") << "Ada"
                                 << "a@da@x.example"
                                 << "12345678" << true << false;
        QTest::newRow("blank inside") << "Ada"
                                      << "a da@x.example"
                                      << "12345678" << true << false;
        // The address is not trimmed before the check, so a trailing blank makes it invalid,
        // whereas the sign-in form removes it.
        QTest::newRow("blank at the end") << "Ada"
                                          << "ada@x.example "
                                          << "12345678" << true << false;
        // One below the limit; the eight characters of the other rows are exactly on it.
        QTest::newRow("seven characters") << "Ada"
                                          << "ada@x.example"
                                          << "1234567" << true << false;
        QTest::newRow("no consent") << "Ada"
                                    << "ada@x.example"
                                    << "12345678" << false << false;
    }
    void registrationValid()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, consent);
        QFETCH(bool, valid);
        QCOMPARE(RegisterScreen::isValid(name, email, password, consent), valid);
        RegisterScreen page;
        page.name()->setText(name);
        page.email()->setText(email);
        page.password()->setText(password);
        page.consent()->setOn(consent);
        // The button has to agree with isValid after the fields and the switch were set one by
        // one.
        QCOMPARE(page.createButton()->isActive(), valid);
    }

    // Both rows must succeed; they differ in whether the company field is part of the request.
    void registrationSendsAndOpensTheEmailCheckOverTheOverview_data()
    {
        QTest::addColumn<QString>("company");
        QTest::newRow("no company") << "";
        QTest::newRow("company of blanks") << "   ";
    }
    void registrationSendsAndOpensTheEmailCheckOverTheOverview()
    {
        QFETCH(QString, company);
        apptest::Shown s;
        s.router()->go(QStringLiteral("/welcome"));
        s.router()->push(QStringLiteral("/register"));
        auto *page = shownPage<RegisterScreen>(s);
        QVERIFY(page);
        const QString email = QStringLiteral("new%1@x.example").arg(company.size());
        page->name()->setText(QStringLiteral(" Ada Lovelace "));
        page->company()->setText(company);
        page->email()->setText(email);
        page->password()->setText(QStringLiteral("analytical"));
        page->consent()->setOn(true);
        page->createButton()->accessiblePress();
        QVERIFY(page->isBusy());
        QTRY_COMPARE(s.router()->location(), QStringLiteral("/verify-email"));
        const QJsonObject body = lastBody(f, "auth/register");
        // Trimming serves the length check only: the name is sent with its blanks.
        QCOMPARE(body.value("name").toString(), QStringLiteral(" Ada Lovelace "));
        QCOMPARE(body.value("email").toString(), email);
        QCOMPARE(body.value("password").toString(), QStringLiteral("analytical"));
        // Only an empty company is left out of the request. Three blanks count as a value and are
        // sent unchanged.
        QCOMPARE(body.contains("company"), !company.isEmpty());
        if (!company.isEmpty())
            QCOMPARE(body.value("company").toString(), company);
        // Closing the check shows the overview below it.
        QVERIFY(s.router()->pop());
        // Registration rebuilds the stack: neither /register nor /welcome is left below the e-mail
        // check.
        QCOMPARE(s.router()->location(), QStringLiteral("/"));
    }

    // A refused registration must leave the page in place, idle and filled in, so that the user
    // can correct one field and try again.
    void registrationFailureKeepsTheTypedValues()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/register"));
        auto *page = shownPage<RegisterScreen>(s);
        page->name()->setText(QStringLiteral("Derya"));
        page->email()->setText(qmtest::kEmail); // taken
        page->password()->setText(QStringLiteral("12345678"));
        page->consent()->setOn(true);
        page->createButton()->accessiblePress();
        // The refusal arrives later, through the event loop; the checks below hold only once the
        // box is there.
        QTRY_VERIFY(page->errorBox());
        QVERIFY(!page->isBusy());
        QCOMPARE(page->email()->text(), qmtest::kEmail);
        QCOMPARE(s.router()->location(), QStringLiteral("/register"));
    }

    // The code must have six characters and the password at least the eight used here; five and
    // seven are the nearest refused lengths.
    void recoveryEnabled_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("six and eight") << "123456"
                                       << "12345678" << true;
        QTest::newRow("five") << "12345"
                              << "12345678" << false;
        QTest::newRow("seven characters of password") << "123456"
                                                      << "1234567" << false;
        // Only the length of the code is checked on this side. Whether it is right is left to the
        // server.
        QTest::newRow("letters count as characters") << "abcdef"
                                                     << "12345678" << true;
    }
    void recoveryEnabled()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(bool, enabled);
        QCOMPARE(ForgotScreen::canReset(code, password), enabled);
        // Sending the code asks for a non-empty address and nothing more, so a single blank is
        // accepted. These two lines do not depend on the row.
        QVERIFY(!ForgotScreen::canSend(QString()));
        QVERIFY(ForgotScreen::canSend(QStringLiteral(" ")));
    }

    // Both steps live on one page, and isSent() tells which is shown. The stack is welcome, login,
    // forgot until the final success replaces the top entry.
    void recoveryInTwoSteps()
    {
        apptest::Shown s;
        s.router()->go(QStringLiteral("/welcome"));
        s.router()->push(QStringLiteral("/login"));
        s.router()->push(QStringLiteral("/forgot"));
        auto *page = shownPage<ForgotScreen>(s);
        QVERIFY(page);
        QVERIFY(!page->sendButton()->isActive());
        // The leading blank must reach the server: this form sends the address as typed, while the
        // sign-in form trims it.
        const QString typed = QStringLiteral(" ") + qmtest::kEmail;
        page->email()->setText(typed);
        page->sendButton()->accessiblePress();
        QTRY_VERIFY(page->isSent());
        QCOMPARE(lastBody(f, "auth/forgot"), (QJsonObject{{"email", typed}}));
        // The steps swap their buttons by hiding them, so both exist throughout and can be asked
        // at any time.
        QVERIFY(page->sendButton()->isHidden());
        QVERIFY(!page->resetButton()->isHidden());

        // A refused code keeps the second step and what was typed.
        page->code()->setText(QStringLiteral("000000"));
        page->newPassword()->setText(QStringLiteral("new-secret-1"));
        page->resetButton()->accessiblePress();
        QVERIFY(page->resendButton()->isActive()); // never disabled, no spinner
        QVERIFY(!page->resendButton()->isBusy());
        QTRY_VERIFY(page->errorBox());
        QVERIFY(page->isSent());
        QCOMPARE(page->code()->text(), QStringLiteral("000000"));
        // The address of the first step goes out again with the code, in the same untrimmed form.
        QCOMPARE(lastBody(f, "auth/reset"), (QJsonObject{{"email", typed}, {"code", "000000"}, {"password", "new-secret-1"}}));

        // Only the code is typed again; the new password is still in its field from the refused
        // attempt.
        page->code()->setText(QStringLiteral("123456"));
        page->resetButton()->accessiblePress();
        QTRY_COMPARE(s.router()->location(), QStringLiteral("/login"));
        QCOMPARE(Toast::entries().last()->text(), i18n::tr(QStringLiteral("auth.resetDone")));
        // The recovery page was replaced: back goes to the sign-in page below, then welcome.
        QVERIFY(s.router()->pop());
        QCOMPARE(s.router()->location(), QStringLiteral("/login"));
    }

    // Covers both cases: with nothing below, the helper opens the sign-in page; with a page below,
    // it returns to that one.
    void backOfTheRecoveryPage()
    {
        apptest::Shown s;
        // go leaves the recovery page as the only entry, so there is nothing to pop.
        s.router()->go(QStringLiteral("/forgot"));
        qmtest::settle();
        auth::backOrLogin(s.page());
        QCOMPARE(s.router()->location(), QStringLiteral("/login"));
        s.router()->push(QStringLiteral("/forgot"));
        auth::backOrLogin(s.page());
        QCOMPARE(s.router()->location(), QStringLiteral("/login"));
        // The location alone cannot tell going back from opening a second sign-in page. One entry
        // can: replacing the top would leave two, pushing would leave three.
        QCOMPARE(s.router()->rootEntries().size(), 1);
    }
};

QM_TEST_MAIN(AuthFormsTest)
#include "auth_forms_test.moc"
