// The settings hub and the profile, e-mail and password forms against the stand-in: what
// the rows show and open, the theme cycle, the update state, the forms' validation, the
// exact bodies they send, and what a form's request still does once its page has closed.
#include "test_main.h"
#include "core/app_cells.h"
#include "core/auth/store.h"
#include "core/env.h"
#include "core/links.h"
#include "core/prefs.h"
#include "desktop/update_card.h"
#include "features/auth/cancel_deletion_screen.h"
#include "features/auth/login_screen.h"
#include "features/settings/delete_account_screen.h"
#include "features/settings/settings_email_screen.h"
#include "features/settings/settings_password_screen.h"
#include "features/settings/settings_profile_screen.h"
#include "features/settings/settings_screen.h"
#include "press.h"
#include "settings_helpers.h"
#include "ui/layout/app_input.h"
#include "ui/text_controller.h"
#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

using qm::standin::Script;
using namespace qmtest;

namespace {

// With no stored user this gives an empty object, in which a looked-up key reads as undefined, so
// a comparison fails with a message instead of an empty optional being dereferenced.
QJsonObject storedUser() { return qm::AuthStore::instance().value().user.value_or(QJsonObject()); }

// A missing row gives a marker text with its title, not an empty string. An empty subtitle is a
// real result (hubWithoutNameOrFlags expects one for Profile), so the two must stay apart, and a
// failed comparison then prints which row was not found.
QString subtitleOf(const QWidget *page, const QString &title)
{
    auto *row = rowTitled(page, title);
    return row ? row->subtitleText() : QStringLiteral("<no row %1>").arg(title);
}

// The name a screen reader would hear for the focused widget. It is empty when nothing has focus
// or the widget has no accessible interface, which tabToField takes as "not there yet".
QString focusedName()
{
    QWidget *w = QApplication::focusWidget();
    QAccessibleInterface *a = w ? QAccessible::queryAccessibleInterface(w) : nullptr;
    return a ? a->text(QAccessible::Name) : QString();
}

// Tab until the focused widget is the field of that name (it may still be on its way).
bool tabToField(QWidget *window, const QString &name)
{
    // Each pass presses Tab at most once and compares the name before and after it. The check
    // before matters: a field that already has the focus is not tabbed out of, so a test can type
    // into the same field twice in a row.
    return spinUntil(
        [&] {
            if (focusedName().compare(name, Qt::CaseInsensitive) == 0) // the label is drawn in capitals
                return true;
            // Offscreen, a page rebuilt under the focus can leave the window inactive; a desktop keeps it so.
            if (!window->isActiveWindow())
                QApplication::setActiveWindow(window);
            // With no focused widget the key goes to the window itself, so that the first Tab can
            // bring the focus into the form.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
            return focusedName().compare(name, Qt::CaseInsensitive) == 0;
        },
        3000);
}

using FormFactory = std::function<QWidget *()>;
using KeySteps = QList<std::pair<QString, QString>>; // field name and what is typed in it; no name: Enter
// A form shown and filled in so that its button sends: the page and that button.
using Filled = std::pair<QWidget *, qm::ui::AppButton *>;
using FilledForm = std::function<Filled(ScreenFixture &)>;

// Reply body of the refused requests below. Its message is the text that the profile form's toast
// must show.
const QJsonObject kDown{{"error", "boom"}, {"message", "Server down."}};

} // namespace

class SettingsFormsTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    // Holds the preferences file, so the theme changes made here stay out of the user's own
    // settings. The directory is removed with the test object.
    QTemporaryDir tmp;
    // Pages reported as closed, in order, since the last init(). A page may be deleted after it is
    // recorded, so compare these pointers but do not dereference them.
    QList<QWidget *> popped;

    // Waits until the hub's version row knows the update check's answer.
    qm::SettingsScreen *openHub()
    {
        auto *hub = fx.show(new qm::SettingsScreen);
        // The running version is part of the row's title, so a change of the app's version has to
        // be followed here and in each lookup of this title.
        QM_WAIT_OR_FAIL([&] { return rowTitled(hub, QStringLiteral("Quillmor 1.3.2")) != nullptr; }, 3000);
        return hub;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The preferences get their store before the fixture starts and before a screen can read
        // one. The INI format makes it a plain file at the given path rather than the platform's
        // native settings store.
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        fx.start();
        // The recorder is installed once for the whole run, so its list has to be emptied between
        // tests.
        qmtest::recordClosedPages([this](QWidget *page) { popped << page; });
    }

    void init()
    {
        // The closed pages are cleared here as well as the fixture. With an entry left from an
        // earlier test, a wait for popped to fill would end at once, before the page under test
        // had closed.
        fx.reset();
        popped.clear();
        fx.signIn(kEmail, kPassword);
    }

    void hubShowsTheUser()
    {
        // The latest release equals the running version, so the check finds nothing newer. It is
        // set before the hub opens because openHub already waits for the check's answer.
        fx.service.server->setLatestOverride({{"version", "1.3.2"}});
        auto *hub = openHub();
        QCOMPARE(subtitleOf(hub, "Profile"), QStringLiteral("Derya Aksoy"));
        QCOMPARE(subtitleOf(hub, "Email"), kEmail);
        QCOMPARE(subtitleOf(hub, "Password"), QStringLiteral("A password is set"));
        QCOMPARE(subtitleOf(hub, "Language"), QStringLiteral("🇬🇧 English"));
        // The rebuilt body shows a turn or more of the event loop after its rows exist.
        QVERIFY(spinUntil([&] { return showsText(hub, QStringLiteral("Version 1.3.2")); }, 3000));
        QVERIFY(spinUntil([&] { return subtitleOf(hub, "Quillmor 1.3.2") == QStringLiteral("You have the latest version"); }, 3000));
        QCOMPARE(subtitleOf(hub, "Quillmor 1.3.2"), QStringLiteral("You have the latest version"));
        // Being up to date shows in the row's subtitle alone; the card is reserved for a newer
        // release.
        QVERIFY(!hub->findChild<qm::UpdateCard *>());

        // The presses are recorded as routes, so the same hub can take all three. A verified
        // address leads to the settings page; hubWithoutNameOrFlags covers the unverified one,
        // which leads to /verify-email.
        rowTitled(hub, "Email")->accessiblePress();
        rowTitled(hub, "Delete account")->accessiblePress();
        rowTitled(hub, "Release notes")->accessiblePress();
        QCOMPARE(fx.opened, (QStringList{"push /settings/email", "push /settings/delete-account", "push /settings/releases"}));
    }

    // The desktop layout has no More tab: the hub leads to the web dashboard, help, support
    // and the legal pages as that tab does, through the platform's URL launcher.
    void hubReachesTheWebPages_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("launched");
        // The expected addresses are built from the configured host, so the cases hold for
        // whichever service the build points at. Each expected string is the launch mode, a blank
        // and the URL, in the form the handler below records.
        const QString host = qm::Env::serviceHost();
        QTest::newRow("dashboard") << "Open the web dashboard"
                                   << "inApp " + qm::links::webUrl("/");
        QTest::newRow("help") << "Help"
                              << "inApp https://docs." + host + "/";
        QTest::newRow("support") << "Support"
                                 << "external mailto:support@" + host;
        QTest::newRow("privacy") << "Privacy policy"
                                 << "inApp https://" + host + "/privacy";
        QTest::newRow("terms") << "Terms of use"
                               << "inApp https://" + host + "/terms";
    }
    void hubReachesTheWebPages()
    {
        QFETCH(QString, row);
        QFETCH(QString, launched);
        QStringList calls;
        // This handler stands in for the platform side of the launcher: it notes the mode and the
        // URL and reports success, so no browser or mail program opens during the test.
        fx.handle("quillmor/url_launcher", [&calls](const QString &, const QVariant &args) {
            calls << args.toMap().value("mode").toString() + " " + args.toMap().value("url").toString();
            return QVariant(true);
        });
        auto *hub = openHub();
        auto *item = rowTitled(hub, row);
        QVERIFY2(item, qPrintable(row));
        QVERIFY(item->isVisible());
        item->accessiblePress();
        QVERIFY(spinUntil([&] { return !calls.isEmpty(); }, 3000));
        // Comparing the whole list, not just its first entry, also catches a press that launches
        // twice.
        QCOMPARE(calls, QStringList{launched});
        QVERIFY(rowTitled(hub, "Sign out")); // still the hub's last row
    }

    // No name, no verification flag, no password flag: the rows say so and still lead on.
    void hubWithoutNameOrFlags()
    {
        // The fields are set to JSON null rather than to false or an empty text, which checks that
        // the hub reads an unknown flag as "not verified" and "no password" instead of assuming
        // the better case.
        qm::AuthStore::instance().patchUser(
            {{"name", QJsonValue::Null}, {"emailVerified", QJsonValue::Null}, {"hasPassword", QJsonValue::Null}});
        auto *hub = openHub();
        // An empty string here means that the row exists without a subtitle; for a missing row
        // subtitleOf would return its marker.
        QCOMPARE(subtitleOf(hub, "Profile"), QString());
        QCOMPARE(subtitleOf(hub, "Email"), kEmail + QStringLiteral(" · not verified"));
        QCOMPARE(subtitleOf(hub, "Password"), QStringLiteral("No password yet"));
        // The missing flags also change where a row leads: the e-mail row now opens the
        // verification page, while the password row keeps its usual target.
        rowTitled(hub, "Email")->accessiblePress();
        rowTitled(hub, "Password")->accessiblePress();
        QCOMPARE(fx.opened, (QStringList{"push /verify-email", "push /settings/password"}));
    }

    void themeRowCycles()
    {
        auto &controller = qm::providers::appContainer->notifier(qm::theme::themeModeProvider).controller();
        // The mode is set through the controller before the hub opens, so the cycle starts from a
        // known place whatever an earlier test left in the preferences.
        controller.set(qm::AppThemeMode::dark);
        auto *hub = openHub();
        QCOMPARE(subtitleOf(hub, "Theme"), QStringLiteral("Dark"));
        // Three presses make a full round: from Dark to Light, then System, then back to Dark. The
        // last step proves that the cycle wraps.
        for (const char *expected : {"Light", "System", "Dark"}) {
            rowTitled(hub, "Theme")->accessiblePress();
            QVERIFY(spinUntil([&] { return subtitleOf(hub, "Theme") == QLatin1String(expected); }, 2000));
            QCOMPARE(subtitleOf(hub, "Theme"), QString::fromLatin1(expected));
            // The choice is also saved, as the lower-case form of the label: "Light" on the row is
            // "light" in the preferences.
            QCOMPARE(qm::Prefs::get("qm.theme"), QString::fromLatin1(expected).toLower());
        }
        // The row changes its value in place and opens no page, so it must not carry the arrow of
        // a row that leads on.
        QVERIFY(!rowTitled(hub, "Theme")->showsChevron());
    }

    // A newer release: the row offers it and the update card stands before the danger group.
    void newerReleaseShowsTheCard()
    {
        fx.service.server->setLatestOverride({{"version", "1.3.2"}});
        auto *hub = openHub();
        fx.service.server->setLatestOverride({});
        hub->checkForUpdate();
        // Checked without spinning the event loop: the toast has to be raised within the call
        // itself, before the answer can arrive.
        QVERIFY(toastTexts().contains(QStringLiteral("Checking for updates…")));
        QVERIFY(spinUntil([&] { return hub->findChild<qm::UpdateCard *>() != nullptr; }, 5000));
        QCOMPARE(subtitleOf(hub, "Quillmor 1.3.2"), QStringLiteral("Version 1.4.0 is ready to install"));
        auto *card = hub->findChild<qm::UpdateCard *>();
        auto *danger = rowTitled(hub, "Delete account");
        // Both positions are mapped to the hub because y() is relative to a widget's own parent,
        // and the card and the rows need not share one. Together with the next check this places
        // the card between the release notes and the account deletion.
        QVERIFY(card->mapTo(hub, QPoint()).y() < danger->mapTo(hub, QPoint()).y());
        QVERIFY(card->mapTo(hub, QPoint()).y() > rowTitled(hub, "Release notes")->mapTo(hub, QPoint()).y());
    }

    void profileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::newRow("one letter") << "A" << false;
        // Blanks around the name do not count towards its length. "   A   " has seven characters
        // but one letter and is refused, while "  Al  " holds two letters and passes, so the limit
        // lies between one and two.
        QTest::newRow("one letter in blanks") << "   A   " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("two letters in blanks") << "  Al  " << true;
    }

    // The name is sent as typed; the stored user takes the reply and the page closes.
    void profileName()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        auto *page = fx.show(new qm::SettingsProfileScreen);
        QCOMPARE(page->name()->text(), QStringLiteral("Derya Aksoy"));
        // The address is shown here but cannot be edited; the note under the field names the page
        // where it can.
        QVERIFY(!page->emailField()->options().enabled);
        QCOMPARE(page->emailField()->noteText()->shownText(), QStringLiteral("You can change your e-mail address under Settings › Email."));
        page->name()->setText(name);
        // Setting the text is enough to update the button, with no key press or focus change. The
        // invalid cases end after this check, as there is nothing to send.
        QCOMPARE(page->saveButton()->isActive(), valid);
        if (!valid)
            return;
        page->saveButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return !popped.isEmpty(); }, 3000));
        const auto sent = fx.service.requests("me", "PATCH");
        QCOMPARE(sent.size(), 1);
        // For "  Al  " the blanks are part of the body, and of the stored name below: they are
        // ignored when the length is judged but not removed.
        QCOMPARE(sent[0].json(), (QJsonObject{{"name", name}}));
        QCOMPARE(storedUser().value("name").toString(), name);
        QCOMPARE(toastTexts(), QStringList{"Saved"});
        QCOMPARE(popped, QList<QWidget *>{page});
    }

    void profileFailureKeepsThePage()
    {
        auto *page = fx.show(new qm::SettingsProfileScreen);
        fx.service.server->script(Script::answer("me", 500, QJsonObject{{"error", "boom"}, {"message", "Server down."}}).onMethod("PATCH"));
        page->name()->setText("Deniz Y.");
        QVERIFY(press(page, "Save"));
        QVERIFY(spinUntil([&] { return !toastTexts().isEmpty(); }, 3000));
        QCOMPARE(toastTexts(), QStringList{"Server down."});
        // After a refusal the user can try again at once: the page stays open with the typed name
        // and an active button, and the stored user keeps the old name because it is changed by a
        // successful reply alone.
        QVERIFY(popped.isEmpty());
        QCOMPARE(page->name()->text(), QStringLiteral("Deniz Y."));
        QVERIFY(page->saveButton()->isActive());
        QCOMPARE(storedUser().value("name").toString(), QStringLiteral("Derya Aksoy"));
    }

    void emailAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no dot after @") << "deniz@example" << false;
        // Unlike the profile name, an address with a blank at either end is refused, not judged by
        // its trimmed form.
        QTest::newRow("leading blank") << " deniz@new.example" << false;
        QTest::newRow("trailing blank") << "deniz@new.example " << false;
        QTest::newRow("two @") << "deniz@@new.example" << false;
        QTest::newRow("blank inside") << "de niz@new.example" << false;
        QTest::newRow("well formed") << "deniz@new.example" << true;
    }

    void emailAddress()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        auto *page = fx.show(new qm::SettingsEmailScreen);
        page->address()->setText(address);
        // This covers the button's state alone; emailChangeByCode follows a valid address through
        // to the requests.
        QCOMPARE(page->sendButton()->isActive(), valid);
    }

    // Code requested, a wrong code kept, the right one confirmed: the hub shows the new address.
    void emailChangeByCode()
    {
        const QString address = QStringLiteral("deniz@new.example");
        auto *page = fx.show(new qm::SettingsEmailScreen);
        QVERIFY(showsText(page, "Your current address: " + kEmail));
        page->address()->setText(address);
        page->sendButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return page->codeSent(); }, 3000));
        QCOMPARE(fx.service.requests("me/email/request", "POST")[0].json(), (QJsonObject{{"email", address}}));
        QCOMPARE(toastTexts(), QStringList{"Code sent. Check your inbox."});
        // The address is locked once its code is out, so the confirmation carries the same address
        // that the code was requested for.
        QVERIFY(!page->addressField()->editor()->isEnabled());
        // The first button gives way to the resend one, which is active at once and needs no
        // waiting time.
        QVERIFY(!buttonLabelled(page, "Send code"));
        QVERIFY(buttonLabelled(page, "Resend code")->isActive());

        // Five digits are too few to confirm, and the field takes no more than six, so the button
        // becomes active at exactly the full length.
        page->code()->setText("12345");
        QVERIFY(!page->confirmButton()->isActive());
        QCOMPARE(page->codeField()->lineEdit()->maxLength(), 6);
        page->code()->setText("000000");
        QVERIFY(page->confirmButton()->isActive());
        QVERIFY(press(page, "Confirm"));
        // Both conditions are needed. The request is in the log as soon as it arrives, before the
        // page has its answer; the button stops being busy when the answer has been dealt with,
        // and the checks below are meaningful from then on.
        QVERIFY(spinUntil([&] { return fx.service.requests("me/email/confirm", "POST").size() == 1 && !page->confirmButton()->isBusy(); },
                          3000));
        QVERIFY(popped.isEmpty());
        QVERIFY(page->codeSent());
        // The wrong code stays in the field, so the user can correct it instead of typing it
        // again.
        QCOMPARE(page->code()->text(), QStringLiteral("000000"));

        // Whatever the failed attempt put on screen is removed, so the one-entry comparison below
        // sees the success toast alone.
        qm::Toast::clearAll();
        page->code()->setText("123456");
        QVERIFY(press(page, "Confirm"));
        QVERIFY(spinUntil([&] { return !popped.isEmpty(); }, 3000));
        // The log now holds two confirmations, the refused one first, hence last().
        QCOMPARE(fx.service.requests("me/email/confirm", "POST").last().json(), (QJsonObject{{"email", address}, {"code", "123456"}}));
        QCOMPARE(toastTexts(), QStringList{"Your e-mail address has been changed"});
        QCOMPARE(popped, QList<QWidget *>{page});
        QCOMPARE(storedUser().value("email").toString(), address);

        auto *hub = openHub();
        QCOMPARE(subtitleOf(hub, "Email"), address);
        // The user was not fetched again, so the new address on the hub comes from the stored user
        // that the confirmation updated.
        QCOMPARE(fx.service.requests("me", "GET").size(), 0);
    }

    // Keys only: Tab to each field, type, Enter. Enter sends a form only while its button is
    // active (an early Enter sends nothing); the account deletion never goes by Enter.
    void enterSubmitsTheForm_data()
    {
        QTest::addColumn<FormFactory>("form");
        QTest::addColumn<KeySteps>("keys");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body"); // empty: nothing may be sent
        const QString address = QStringLiteral("deniz@new.example");
        // The address is typed in two parts with an Enter after each. "deniz@new" has no dot after
        // the @, so the first Enter must do nothing; ".example" completes it and the second Enter
        // sends. An early send would show as a second request or a wrong body.
        const KeySteps addressSent{{"New e-mail address", "deniz@new"}, {{}, {}}, {"New e-mail address", ".example"}, {{}, {}}};
        QTest::newRow("profile") << FormFactory([] { return new qm::SettingsProfileScreen; })
                                 << KeySteps{{"Full name", "D"}, {{}, {}}, {"Full name", "eniz Y."}, {{}, {}}} << "me"
                                 << QJsonObject{{"name", "Deniz Y."}};
        QTest::newRow("e-mail address") << FormFactory([] { return new qm::SettingsEmailScreen; }) << addressSent << "me/email/request"
                                        << QJsonObject{{"email", address}};
        // This case runs through both steps of the page: the address first, then the code. Five
        // digits and Enter must send nothing, and the sixth digit makes the next Enter count.
        QTest::newRow("e-mail code") << FormFactory([] {
            return new qm::SettingsEmailScreen;
        }) << (addressSent + KeySteps{{"Verification code", "12345"}, {{}, {}}, {"Verification code", "6"}, {{}, {}}})
                                     << "me/email/confirm" << QJsonObject{{"email", address}, {"code", "123456"}};
        // The Enter in the middle comes while the repeat field is still empty, so the button is
        // inactive and nothing may go out until both new passwords match.
        QTest::newRow("password") << FormFactory([] { return new qm::SettingsPasswordScreen; })
                                  << KeySteps{{"Current password", kPassword},
                                              {"New password", "new-pass-2027"},
                                              {{}, {}},
                                              {"Repeat the new password", "new-pass-2027"},
                                              {{}, {}}}
                                  << "me/password" << QJsonObject{{"current", kPassword}, {"password", "new-pass-2027"}};
        // The empty body marks the case in which even a filled-in password followed by Enter must
        // send nothing.
        QTest::newRow("account deletion") << FormFactory([] { return new qm::DeleteAccountScreen; })
                                          << KeySteps{{"Password", kPassword}, {{}, {}}} << "me/delete" << QJsonObject();
    }

    void enterSubmitsTheForm()
    {
        QFETCH(FormFactory, form);
        QFETCH(KeySteps, keys);
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        // Fields are found by their accessible names, so accessibility is switched on as if an
        // assistive tool were running.
        QAccessible::setActive(true);
        QWidget *page = fx.show(form());
        page->window()->activateWindow();
        // QApplication has a focus widget only while one of its windows is active, so typing
        // before this point would have no target.
        QVERIFY(QTest::qWaitForWindowActive(page->window()));
        for (const auto &[field, typed] : keys) {
            if (field.isEmpty()) {
                // Checked first because keyClick needs a real widget to send the key to.
                QVERIFY(QApplication::focusWidget());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                continue;
            }
            // On failure the message gives the field that was wanted and the name of the one the
            // focus stopped at.
            QVERIFY2(tabToField(page->window(), field), qPrintable(field + QStringLiteral(" not reached, at: ") + focusedName()));
            // In the profile case "D" has to replace the stored name. The focus then stays in the
            // field, so the next step presses no Tab and "eniz Y." is added to it, giving "Deniz
            // Y.".
            QTest::keyClicks(QApplication::focusWidget(), typed);
        }
        if (body.isEmpty()) {
            settle();
            QVERIFY(page->isVisible());
            // Enter must not even open the confirmation question, a state that the request log
            // alone would not reveal.
            QVERIFY(!page->window()->findChild<qm::ui::ConfirmDialog *>());
            QCOMPARE(fx.service.requests(path, "POST").size(), 0);
            return;
        }
        QVERIFY(spinUntil([&] { return !fx.service.requests(path).isEmpty(); }, 3000));
        // The first request has arrived; the extra time lets a second one show up, so that the
        // count of one below means something.
        settle();
        const auto sent = fx.service.requests(path);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json(), body);
    }

    void passwordRules_data()
    {
        QTest::addColumn<bool>("hasPassword");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("mismatch");
        // Seven characters are refused and eight accepted. The two entries are equal here, so the
        // short password makes the button inactive without a mismatch being shown.
        QTest::newRow("seven twice") << false << ""
                                     << "1234567"
                                     << "1234567" << false << false;
        QTest::newRow("eight, other repeat") << false << ""
                                             << "12345678"
                                             << "12345679" << false << true;
        QTest::newRow("eight twice, no password") << false << ""
                                                  << "12345678"
                                                  << "12345678" << true << false;
        QTest::newRow("eight twice, current empty") << true << ""
                                                    << "12345678"
                                                    << "12345678" << false << false;
        // One character is enough for the current password: the length rule applies to the new
        // one, and the service decides whether the current one is right.
        QTest::newRow("eight twice, current given") << true << "x"
                                                    << "12345678"
                                                    << "12345678" << true << false;
        // An empty repeat keeps the button inactive but is not yet called a mismatch, so no error
        // appears before the user has reached that field.
        QTest::newRow("repeat still empty") << true << "x"
                                            << "12345678"
                                            << "" << false << false;
    }

    void passwordRules()
    {
        QFETCH(bool, hasPassword);
        QFETCH(QString, current);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(bool, valid);
        QFETCH(bool, mismatch);
        // The flag is patched before the page is built, so the page opens in the form that fits
        // it.
        qm::AuthStore::instance().patchUser({{"hasPassword", hasPassword}});
        auto *page = fx.show(new qm::SettingsPasswordScreen);
        // The field may be absent or merely hidden; both count as not shown. isVisibleTo asks
        // about the state within the page, whether or not the page itself is on screen.
        QCOMPARE(page->currentField() != nullptr && page->currentField()->isVisibleTo(page), hasPassword);
        QCOMPARE(showsText(page, "Your account has no password yet. Set one to sign in with your e-mail address as well."), !hasPassword);
        page->current()->setText(current);
        page->password()->setText(password);
        page->repeat()->setText(repeat);
        QCOMPARE(page->saveButton()->isActive(), valid);
        // The error text may not exist before the first mismatch, so the pointer is tested before
        // its visibility.
        QCOMPARE(page->repeatField()->errorText() && page->repeatField()->errorText()->isVisibleTo(page), mismatch);
    }

    // Without a password "current" goes as null; the hub then reads "a password is set".
    void firstPasswordSendsNullCurrent()
    {
        qm::AuthStore::instance().patchUser({{"hasPassword", false}});
        fx.service.server->script(Script::answer("me/password", 200, QJsonObject{{"ok", true}, {"data", QJsonValue::Null}}));
        auto *page = fx.show(new qm::SettingsPasswordScreen);
        page->password()->setText("fresh-pass-1");
        page->repeat()->setText("fresh-pass-1");
        QVERIFY(press(page, "Save"));
        QVERIFY(spinUntil([&] { return !popped.isEmpty(); }, 3000));
        // The comparison tells null from an empty text and from a missing key, so "current" must
        // be present and null.
        QCOMPARE(fx.service.requests("me/password", "POST")[0].json(),
                 (QJsonObject{{"current", QJsonValue::Null}, {"password", "fresh-pass-1"}}));
        QCOMPARE(toastTexts(), QStringList{"Your password has been saved"});
        QCOMPARE(popped, QList<QWidget *>{page});
        // The scripted reply carries no user data, so the hub can read "A password is set" only if
        // the form itself updated the stored flag.
        auto *hub = openHub();
        QCOMPARE(subtitleOf(hub, "Password"), QStringLiteral("A password is set"));
    }

    void changePasswordWrongThenRight()
    {
        auto *page = fx.show(new qm::SettingsPasswordScreen);
        page->current()->setText("not-it");
        page->password()->setText("new-pass-2027");
        page->repeat()->setText("new-pass-2027");
        QVERIFY(press(page, "Save"));
        QVERIFY(spinUntil([&] { return !toastTexts().isEmpty(); }, 3000));
        QCOMPARE(toastTexts(), QStringList{"The current password is wrong."});
        QVERIFY(popped.isEmpty());
        // The new password survives the refusal. Below, the current one alone is typed again and
        // the form can be sent, which shows that the repeat was kept too.
        QCOMPARE(page->password()->text(), QStringLiteral("new-pass-2027"));

        page->current()->setText(kPassword);
        QVERIFY(press(page, "Save"));
        QVERIFY(spinUntil([&] { return !popped.isEmpty(); }, 3000));
        QCOMPARE(fx.service.requests("me/password", "POST").last().json(),
                 (QJsonObject{{"current", kPassword}, {"password", "new-pass-2027"}}));
        QCOMPARE(popped, QList<QWidget *>{page});
    }

    // The page closes while its request runs: the toast and the stored user's patch still
    // come, a failure meant for the page's error box shows nowhere, and nothing touches the page.
    void closingWhileTheRequestRuns_data()
    {
        QTest::addColumn<FilledForm>("form");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status"); // 0: the stand-in's own answer
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<QString>("storedKey"); // empty: the stored user is not looked at
        QTest::addColumn<QJsonValue>("stored");

        // Each of these functions builds its page when the test calls it, by which time the
        // delayed answer is already in place.
        const FilledForm profile = [](ScreenFixture &f) {
            auto *page = f.show(new qm::SettingsProfileScreen);
            page->name()->setText(QStringLiteral("Deniz Y."));
            return Filled(page, page->saveButton());
        };
        QTest::newRow("profile saved") << profile << "me" << 0 << QJsonObject() << QStringList{"Saved"} << "name" << QJsonValue("Deniz Y.");
        QTest::newRow("profile refused") << profile << "me" << 500 << kDown << QStringList{"Server down."} << "name"
                                         << QJsonValue("Derya Aksoy");
        // The flag starts as false and must end as true, so the result proves that the patch was
        // made after the page had gone.
        QTest::newRow("first password set") << FilledForm([](ScreenFixture &f) {
            qm::AuthStore::instance().patchUser({{"hasPassword", false}});
            auto *page = f.show(new qm::SettingsPasswordScreen);
            page->password()->setText(QStringLiteral("fresh-pass-1"));
            page->repeat()->setText(QStringLiteral("fresh-pass-1"));
            return Filled(page, page->saveButton());
        }) << "me/password" << 200 << QJsonObject{{"ok", true}, {"data", QJsonValue::Null}}
                                            << QStringList{"Your password has been saved"} << "hasPassword" << QJsonValue(true);
        QTest::newRow("deletion cancelled") << FilledForm([](ScreenFixture &f) {
            auto *page = f.show(new qm::CancelDeletionScreen);
            page->email()->setText(QStringLiteral("pending@quillmor.example"));
            page->password()->setText(QStringLiteral("pending-pass-2026"));
            return Filled(page, page->cancelButton());
        }) << "auth/cancel-deletion" << 0 << QJsonObject()
                                            << QStringList{qm::i18n::tr(QStringLiteral("deleteAccount.cancelled"))} << QString()
                                            << QJsonValue();
        // The empty toast list means silence: this form reports a refusal in its own error box,
        // which no longer exists when the answer comes.
        QTest::newRow("sign-in refused") << FilledForm([](ScreenFixture &f) {
            auto *form = f.show(new qm::LoginForm);
            form->email()->setText(kEmail);
            form->password()->setText(kPassword);
            return Filled(form, form->signInButton());
        }) << "auth/login" << 500 << kDown
                                         << QStringList() << QString() << QJsonValue();
    }

    void closingWhileTheRequestRuns()
    {
        QFETCH(FilledForm, form);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(QStringList, toasts);
        QFETCH(QString, storedKey);
        QFETCH(QJsonValue, stored);
        // The answer comes late enough for the page to close before it.
        Script script = status ? Script::answer(path, status, body) : Script::delayed(path, 0);
        script.delayMs = 300;
        fx.service.server->script(script);
        auto [page, button] = form(fx);
        // The count is taken relative to what is already logged, because init() has signed in and
        // the last case uses the sign-in path itself.
        const int before = fx.service.requests(path).size();
        button->accessiblePress();
        // The button must be busy as soon as the press returns, without a turn of the event loop.
        QVERIFY(button->isBusy());
        // The page is deleted only after the request has arrived; deleting it sooner could test a
        // request that was never sent.
        QVERIFY(spinUntil([&] { return fx.service.requests(path).size() == before + 1; }, 3000));
        // A direct delete runs the destructor here and now, whereas deleteLater would leave the
        // page alive until the event loop got to it, perhaps past the answer.
        delete page;
        // A wait for an empty toast list would succeed at once and prove nothing. The quiet period
        // is 600 ms, twice the delay, so the answer falls inside it.
        if (toasts.isEmpty())
            qmtest::expectNothingFor(600);
        else
            QVERIFY(spinUntil([&] { return toastTexts() == toasts; }, 3000));
        QCOMPARE(toastTexts(), toasts);
        if (!storedKey.isEmpty())
            QCOMPARE(storedUser().value(storedKey), stored);
    }
};

// The class is declared in a .cpp file, so moc's output for its Q_OBJECT has to be included after
// it.
QM_TEST_MAIN(SettingsFormsTest)
#include "settings_forms_test.moc"
