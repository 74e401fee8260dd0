// The push preferences, sessions, release notes and account deletion pages against the
// stand-in: the bodies they send and what they show.
#include "test_main.h"
#include "core/api/client.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/prefs.h"
#include "features/settings/delete_account_screen.h"
#include "features/settings/releases_screen.h"
#include "features/settings/settings_push_screen.h"
#include "features/settings/settings_sessions_screen.h"
#include "press.h"
#include "settings_helpers.h"
#include "ui/primitives/toggle_switch.h"
#include "ui/text_controller.h"
#include <QAccessible>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>

using qm::standin::Script;
using namespace qmtest;

class AccountPagesTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;
    // Keeps the preferences of this run in a temporary file, apart from any real user settings.
    QTemporaryDir tmp;

    // Returns the page only once it is filled from the service and its test button exists, because
    // the tests use its controls directly. QVERIFY cannot be used here: on failure it returns
    // without a value, and this function returns a pointer.
    qm::SettingsPushScreen *openPush()
    {
        auto *page = fx.show(new qm::SettingsPushScreen);
        QM_WAIT_OR_FAIL([&] { return page->hydrated() && page->testButton(); }, 3000);
        return page;
    }

    // Reads the body of the newest save. The list must not be empty, so call this only after a
    // save has been awaited.
    QJsonObject lastPut() { return fx.service.requests("me/push-prefs", "PUT").last().json(); }

    // The deletion asked for and the last question answered "Delete", as the user does it.
    [[nodiscard]] bool confirmAndWait(QWidget *page, const std::function<bool()> &done)
    {
        // The steps run in order and the first failure ends the chain with false. The question is
        // looked up from the root rather than the page, and must appear before "Delete" can be
        // pressed. The caller's condition decides when the outcome has arrived.
        return press(page, "Delete my account") && spinUntil([&] { return findAccessible(fx.root.get(), "Delete") != nullptr; }, 2000)
            && press(fx.root.get(), "Delete") && spinUntil(done, 3000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qm::Prefs::initWith(std::make_unique<QSettings>(tmp.filePath("prefs.ini"), QSettings::IniFormat));
        fx.start();
    }

    void init()
    {
        // Some tests end signed out, so each one starts with a reset and a new sign-in.
        fx.reset();
        fx.signIn(kEmail, kPassword);
    }

    // An event toggle sends the whole local state; the choice survives the refetch.
    void pushEventToggleRoundTrip()
    {
        auto *page = openPush();
        // No push platform is available in this run, yet event choices can still be changed and
        // saved.
        QVERIFY(page->platformResult() == qm::PushResult::unavailable);
        QVERIFY(rowTitled(page, "Notifications on this device"));
        QCOMPARE(rowTitled(page, "Notifications on this device")->subtitleText(),
                 QStringLiteral("Push notifications are not available on this device"));
        const QStringList before = page->chosenEvents();
        auto *sw = page->eventSwitch("lead.new");
        QVERIFY(sw);
        const bool was = sw->isOn();
        // The field is edited but not saved. The event toggle that follows must carry this text,
        // which shows that a save takes the quiet hours from the fields as they stand.
        page->quietFrom()->setText("7:30");
        wait(page->toggleEvent("lead.new", !was));
        QCOMPARE(sw->isOn(), !was);
        const QJsonObject body = lastPut();
        QCOMPARE(body.value("quietFrom").toString(), QStringLiteral("7:30")); // unchecked outside the card's button
        QCOMPARE(body.value("events").toArray().contains(QJsonValue("lead.new")), !was);
        QCOMPARE(body.value("enabled"), QJsonValue(true));
        QVERIFY(body.contains("quietTo"));
    }

    // Changes made while a save runs wait for it, and only the latest state follows: the
    // service stores the last change, never an older one that overtook it.
    void pushSavesGoOutOneAtATime()
    {
        auto *page = openPush();
        const bool lead = page->eventSwitch("lead.new")->isOn();
        const bool issue = page->eventSwitch("issue.new")->isOn();
        // Opening the page has already made requests; clearing the log lets the counts below start
        // from zero.
        fx.service.server->clearLog();
        // The slow reply keeps the first save open long enough for two more changes to be made
        // during it.
        fx.service.server->script(Script::delayed("me/push-prefs", 1500).onMethod("PUT"));
        // Detached rather than awaited, because waiting would finish the save before the other
        // changes could overlap it.
        qm::async::detach(page->toggleEvent("lead.new", !lead), QStringLiteral("test"));
        // The first PUT must have arrived before the next changes, otherwise they could be part of
        // its body.
        QVERIFY(spinUntil([&] { return fx.service.requests("me/push-prefs", "PUT").size() == 1; }, 3000));
        // Two more changes while the first PUT waits for its slow reply.
        qm::async::detach(page->toggleEvent("issue.new", !issue), QStringLiteral("test"));
        // This puts lead.new back to where it started. Three changes thus lead to two PUTs: the
        // first with lead.new flipped, the second with lead.new restored and issue.new flipped.
        qm::async::detach(page->toggleEvent("lead.new", lead), QStringLiteral("test"));
        QVERIFY(spinUntil([&] { return fx.service.requests("me/push-prefs", "PUT").size() == 2; }, 5000));
        const auto puts = fx.service.requests("me/push-prefs", "PUT");
        // The second PUT may leave only after the first has been answered. The reply takes 1500
        // ms, and the limit of 1400 leaves 100 ms for timing differences.
        QVERIFY2(puts[1].atMs - puts[0].atMs >= 1400, qPrintable(QString::number(puts[1].atMs - puts[0].atMs)));
        const QJsonArray first = puts[0].json().value("events").toArray();
        const QJsonArray last = puts[1].json().value("events").toArray();
        QCOMPARE(first.contains(QJsonValue("lead.new")), !lead);
        QCOMPARE(last.contains(QJsonValue("lead.new")), lead);
        QCOMPARE(last.contains(QJsonValue("issue.new")), !issue);
        // Reads the choices back from the service, to prove that the later body is the one that
        // was stored.
        const QJsonObject stored = wait(qm::Api::getJson("me/push-prefs")).value("prefs").toObject();
        QCOMPARE(stored.value("events").toArray(), last);
        // Counted again after that round trip, so a third save sent in the meantime would be
        // noticed.
        QCOMPARE(fx.service.requests("me/push-prefs", "PUT").size(), 2);
    }

    void quietHours_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        // The expected values are JSON values, so that null can be told apart from an empty
        // string.
        QTest::addColumn<QJsonValue>("sentFrom");
        QTest::addColumn<QJsonValue>("sentTo");
        // The hour needs two digits, so "7:30" is sent as null, while the valid end time is still
        // sent. Each end is judged by itself.
        QTest::newRow("one digit hour") << "7:30"
                                        << "08:00" << QJsonValue(QJsonValue::Null) << QJsonValue("08:00");
        // The check looks at the shape of two digits, a colon and two digits, not at the range, so
        // "25:99" goes out unchanged.
        QTest::newRow("form only") << "25:99"
                                   << "08:00" << QJsonValue("25:99") << QJsonValue("08:00");
        QTest::newRow("both empty") << ""
                                    << "" << QJsonValue(QJsonValue::Null) << QJsonValue(QJsonValue::Null);
    }

    void quietHours()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QJsonValue, sentFrom);
        QFETCH(QJsonValue, sentTo);
        auto *page = openPush();
        page->quietFrom()->setText(from);
        page->quietTo()->setText(to);
        wait(page->saveQuietHours());
        const QJsonObject body = lastPut();
        QCOMPARE(body.value("quietFrom"), sentFrom);
        QCOMPARE(body.value("quietTo"), sentTo);
        // A value that was sent as null also leaves the field empty: after "7:30" the field reads
        // "", while "25:99" stays as typed.
        QCOMPARE(page->quietFrom()->text(), sentFrom.isNull() ? QString() : from);
    }

    // Where nothing can notify, the switch reads off and cannot be moved, whatever was stored;
    // the stored choice stays.
    void deviceSwitchOffWhereNothingCanNotify()
    {
        // Removes the stored choice. A missing value counts as on, which is why deviceOn() is true
        // further down.
        wait(qm::Prefs::set("qm.push", std::nullopt));
        auto *page = openPush();
        QVERIFY(page->platformResult() == qm::PushResult::unavailable);
        // The state is read through the accessibility interface, so the test covers what a screen
        // reader is told as well as the widget's own enabled flag.
        QAccessibleInterface *sw = QAccessible::queryAccessibleInterface(page->deviceSwitch());
        QVERIFY(sw);
        QCOMPARE(sw->text(QAccessible::Name), QStringLiteral("Notifications on this device"));
        QVERIFY(sw->state().checkable);
        QVERIFY(!sw->state().checked);
        QVERIFY(sw->state().disabled);
        QVERIFY(!page->deviceSwitch()->isEnabled());
        // The choice and what the switch displays are separate: the choice is on although the
        // switch reads off. Opening the page must not write a preference either.
        QVERIFY(page->deviceOn());
        QVERIFY(!qm::Prefs::get("qm.push"));
    }

    void deviceSwitchIsAPreference()
    {
        auto *page = openPush();
        QVERIFY(page->deviceOn());
        wait(page->toggleDevice(false));
        // Off is stored as "0". On is stored by removing the key, so the key is absent both for a
        // user who never chose and for one who switched back on.
        QCOMPARE(qm::Prefs::get("qm.push"), QStringLiteral("0"));
        // A second page is opened to show that the choice is read from the preferences and not
        // kept in the first page.
        auto *again = openPush();
        QVERIFY(!again->deviceOn());
        QVERIFY(!again->deviceSwitch()->isOn());
        wait(again->toggleDevice(true));
        QVERIFY(!qm::Prefs::get("qm.push"));
    }

    void testNotification_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        QTest::addColumn<QString>("toast");
        // A count of zero, a missing count and a zero sent as text all mean that no device was
        // reached, although the request itself succeeded. Only the row with a count of 2 reports a
        // sent notification.
        QTest::newRow("zero") << QJsonValue(QJsonObject{{"sent", 0}}) << "No device is registered for notifications";
        QTest::newRow("absent") << QJsonValue(QJsonObject{}) << "No device is registered for notifications";
        QTest::newRow("zero text") << QJsonValue(QJsonObject{{"sent", "0"}}) << "No device is registered for notifications";
        QTest::newRow("two") << QJsonValue(QJsonObject{{"sent", 2}}) << "Test notification sent";
    }

    void testNotification()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(QString, toast);
        auto *page = openPush();
        // The row's reply is wrapped as the data of a successful answer, so the message depends on
        // the count and not on an error.
        fx.service.server->script(Script::answer("me/devices/test", 200, QJsonObject{{"ok", true}, {"data", reply}}));
        wait(page->sendTest());
        // Comparing the whole list also checks that exactly one toast appeared.
        QCOMPARE(toastTexts(), QStringList{toast});
        QVERIFY(!page->testButton()->isBusy());
    }

    // The current session has no revoke button; revoking another reloads the list.
    void sessionsRevokeAndSignOutAll()
    {
        auto *page = fx.show(new qm::SettingsSessionsScreen);
        // The buttons and the badge come with the loaded list, so both are awaited before anything
        // is counted.
        QVERIFY(spinUntil([&] { return buttonsLabelled(page, "End session").size() >= 1; }, 3000));
        QVERIFY(spinUntil([&] { return badgeTexts(page).contains("This device"); }, 3000));
        // The number of sessions that can be ended and the number of list requests so far are the
        // baselines for the checks after the press.
        const int others = buttonsLabelled(page, "End session").size();
        const auto sessions = fx.service.requests("me/sessions", "GET").size();
        buttonsLabelled(page, "End session").first()->accessiblePress();
        QVERIFY(spinUntil([&] { return toastTexts().contains("Session ended"); }, 3000));
        // The toast does not prove that the list has been redrawn, so the button count is awaited
        // separately. With three other sessions, two buttons must be left.
        QVERIFY(spinUntil([&] { return buttonsLabelled(page, "End session").size() == others - 1; }, 3000));
        QCOMPARE(buttonsLabelled(page, "End session").size(), others - 1);
        // A further GET shows that the list was fetched again, not just that one row was taken
        // away.
        QVERIFY(fx.service.requests("me/sessions", "GET").size() > sessions);

        // Cancelled: nothing is sent; confirmed: everything ends and this device signs out.
        buttonLabelled(page, "Sign out everywhere")->accessiblePress();
        QVERIFY(spinUntil([&] { return confirmDialog(fx.root.get()) != nullptr; }, 2000));
        confirmDialog(fx.root.get())->finish(false);
        // An absent request cannot be waited for, so a short quiet period is allowed to pass
        // before the count is checked.
        qmtest::expectNothingFor(50);
        QCOMPARE(fx.service.requests("auth/logout-all", "POST").size(), 0);
        buttonLabelled(page, "Sign out everywhere")->accessiblePress();
        QVERIFY(spinUntil([&] { return confirmDialog(fx.root.get()) != nullptr; }, 2000));
        confirmDialog(fx.root.get())->finish(true);
        QVERIFY(spinUntil([] { return qm::AuthStore::instance().value().status == qm::AuthStatus::signedOut; }, 3000));
        QCOMPARE(fx.service.requests("auth/logout-all", "POST").size(), 1);
        // Signing out everywhere already ends this session on the service, so no separate logout
        // request may follow it.
        QCOMPARE(fx.service.requests("auth/logout", "POST").size(), 0);
    }

    void sessionMetaLine_data()
    {
        QTest::addColumn<QJsonObject>("session");
        QTest::addColumn<bool>("push");
        QTest::addColumn<QString>("line");
        // A date that cannot be read is shown as a dash, and the last row shows the same for a
        // missing one.
        QTest::newRow("bare") << QJsonObject{{"id", "s1"}, {"lastUsedAt", "nope"}} << false << "Last used —";
        // The parts come in a fixed order: last use, version with a "v" before it, address, then
        // the notifications note. A missing or empty part is left out together with its separator.
        QTest::newRow("full") << QJsonObject{{"id", "s1"}, {"lastUsedAt", "x"}, {"appVersion", "1.3.2"}, {"ip", "10.0.0.1"}} << true
                              << "Last used — · v1.3.2 · 10.0.0.1 · Notifications on";
        QTest::newRow("empty texts") << QJsonObject{{"id", "s1"}, {"appVersion", ""}, {"ip", ""}} << false << "Last used —";
    }

    void sessionMetaLine()
    {
        QFETCH(QJsonObject, session);
        QFETCH(bool, push);
        QFETCH(QString, line);
        QCOMPARE(qm::settings::sessionMetaLine(session, push), line);
        // A session has push when a device entry's sessionId equals the session's id; every row
        // uses s1, so s1 matches and s2 does not. These two checks do not depend on the row's push
        // value.
        QCOMPARE(qm::settings::sessionHasPush(session, {QJsonObject{{"sessionId", "s1"}}}), true);
        QCOMPARE(qm::settings::sessionHasPush(session, {QJsonObject{{"sessionId", "s2"}}}), false);
    }

    // The manifest's first entry is the latest; the running 1.3.2 is badged; only the latest
    // entry with an address in the download folder offers the installer.
    void releaseNotes()
    {
        auto *page = fx.show(new qm::ReleasesScreen);
        QVERIFY(spinUntil([&] { return badgeTexts(page).contains("Installed"); }, 5000));
        // The badges are read in page order. "Latest" and "Installed" would also need to be two
        // badges if one entry carried both.
        QCOMPARE(badgeTexts(page), (QStringList{"Latest", "Installed"}));
        QCOMPARE(buttonsLabelled(page, "Download").size(), 1);
        QVERIFY(showsText(page, "New assistant commands, a faster site list and bug fixes."));
        QVERIFY(showsText(page, "İlk masaüstü sürümü.")); // only Turkish notes
        // Turkish notes can stand in for missing English ones, as the line above shows, but notes
        // in German alone give no text for "en".
        qm::ReleaseNote none{"9.9.9", "", std::nullopt, {{"de", "x"}}};
        QVERIFY(!qm::settings::releaseNotesFor(none, "en"));
    }

    void releasesEmptyAndFailed()
    {
        fx.service.server->script(Script::answer("/downloads/desktop/releases.json", 200, QJsonArray()));
        // The release list is held by a provider that may still have an earlier result. The answer
        // is scripted first and the provider invalidated after it, so the page's next read gets
        // the empty list.
        qm::providers::appContainer->invalidate(qm::updater::releasesProvider);
        auto *page = fx.show(new qm::ReleasesScreen);
        QVERIFY(spinUntil([&] { return showsText(page, "No release notes yet."); }, 5000));
        QVERIFY(showsText(page, "No release notes yet."));
    }

    // With a password: the first character enables the button; cancel sends nothing; the
    // request goes with the password, the toast comes before the sign-out.
    void deletionWithPassword()
    {
        auto *page = fx.show(new qm::DeleteAccountScreen);
        QVERIFY(spinUntil([&] { return page->submitButton() != nullptr; }, 3000));
        QVERIFY(showsText(page, "You can still cancel the deletion within 30 days by signing in again."));
        // This account has a password, so the page offers no button for sending a code.
        QVERIFY(!page->sendCodeButton());
        QVERIFY(!page->submitButton()->isActive());
        // Any text enables the button. Whether the password is right is decided by the service,
        // which is why this wrong one gets as far as the request further down.
        page->password()->setText("w");
        QVERIFY(page->submitButton()->isActive());
        page->submitButton()->accessiblePress();
        QVERIFY(spinUntil([&] { return confirmDialog(fx.root.get()) != nullptr; }, 2000));
        confirmDialog(fx.root.get())->finish(false);
        qmtest::expectNothingFor(50);
        QCOMPARE(fx.service.requests("me/delete", "POST").size(), 0);
        // After a cancelled question the form stays usable and the typed password is kept.
        QVERIFY(page->submitButton()->isActive());

        // The field still holds "w", so the service refuses. The user sees the message and stays
        // signed in.
        QVERIFY(confirmAndWait(page, [] { return !toastTexts().isEmpty(); }));
        QCOMPARE(toastTexts(), QStringList{"The password is wrong."});
        QCOMPARE(qm::AuthStore::instance().value().status, qm::AuthStatus::signedIn);

        // The wait below ends as soon as any toast is shown, so the refusal's toast must go first
        // or it would end that wait at once.
        qm::Toast::clearAll();
        page->password()->setText(kPassword);
        QVERIFY(confirmAndWait(page, [] { return !toastTexts().isEmpty(); }));
        // The refused attempt is in the log too, so the last request is the one to compare.
        QCOMPARE(fx.service.requests("me/delete", "POST").last().json(), (QJsonObject{{"password", kPassword}}));
        QCOMPARE(toastTexts(), QStringList{"Your account is scheduled for deletion"});
        QCOMPARE(qm::AuthStore::instance().value().status, qm::AuthStatus::signedOut);
    }

    void deletionByCode()
    {
        // An account without a password takes the path by code. The preview also lists an
        // organisation with 3 members, which the page must show in a badge.
        fx.service.server->script(Script::answer("me/delete/preview", 200,
                                                 QJsonObject{{"ok", true},
                                                             {"data",
                                                              QJsonObject{{"graceDays", 14},
                                                                          {"hasPassword", false},
                                                                          {"soleOwnerOrgs", QJsonArray{QJsonObject{{"members", 3}}}}}}})
                                      .repeat(0));
        // Drops any preview fetched earlier, so the page is built from the scripted answer.
        qm::providers::appContainer->invalidate(qm::providers::deletePreviewProvider);
        // The deletion's answer is scripted as well, so the test does not need a code that the
        // service really issued.
        fx.service.server->script(Script::answer("me/delete", 200, QJsonObject{{"ok", true}, {"data", QJsonObject{}}}));
        auto *page = fx.show(new qm::DeleteAccountScreen);
        QVERIFY(spinUntil([&] { return page->sendCodeButton() != nullptr; }, 3000));
        QVERIFY2(badgeTexts(page).join("|").contains("· 3 members"), qPrintable(badgeTexts(page).join("|")));
        QVERIFY(!page->submitButton()->isActive());
        page->sendCodeButton()->accessiblePress();
        // The page has to record that the code was sent; the button then reads "Resend code".
        QVERIFY(spinUntil([&] { return page->codeSent(); }, 3000));
        QVERIFY(buttonLabelled(page, "Resend code"));
        // Unlike the password, the code is checked for length before the button is enabled: five
        // digits are too few, six are enough.
        page->code()->setText("12345");
        QVERIFY(!page->submitButton()->isActive());
        page->code()->setText("123456");
        QVERIFY(page->submitButton()->isActive());
        // Here the wait ends with the arrival of the request, since its body is what this test
        // compares.
        QVERIFY(confirmAndWait(page, [&] { return !fx.service.requests("me/delete", "POST").isEmpty(); }));
        QCOMPARE(fx.service.requests("me/delete", "POST").last().json(), (QJsonObject{{"code", "123456"}}));
    }
};

QM_TEST_MAIN(AccountPagesTest)
#include "account_pages_test.moc"
