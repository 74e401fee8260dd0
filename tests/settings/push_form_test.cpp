// The push page's form value: filled once from the service's choices, the events as the
// switches set them, and the body it sends.
#include "test_main.h"
#include "features/settings/push_form.h"
#include <QJsonArray>
#include <QTest>

using qm::PushPrefs;
using qm::settings::PushForm;

// Tests the form value by itself, with no page and no service: what fill() accepts, what
// withEvent() proposes and what body() sends.
class PushFormTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fillsOnceOnly()
    {
        PushForm form;
        QVERIFY(!form.filled());
        // A form that has not been filled counts as enabled.
        QVERIFY(form.enabled());
        // The first fill returns true and takes all four values. A null quiet time becomes empty
        // text, ready for a text field.
        QVERIFY(form.fill(PushPrefs(
            QJsonObject{{"enabled", false}, {"events", QJsonArray{"lead.new"}}, {"quietFrom", "22:00"}, {"quietTo", QJsonValue::Null}})));
        QVERIFY(form.filled());
        QVERIFY(!form.enabled());
        QCOMPARE(form.events(), QStringList{"lead.new"});
        QCOMPARE(form.quietFrom(), QStringLiteral("22:00"));
        QCOMPARE(form.quietTo(), QString());
        // A refetch does not undo what the user changed meanwhile.
        form.setEvents(form.withEvent("issue.new", true));
        // The second fill returns false and changes nothing, neither the events nor the quiet
        // time. Without this rule a late reply would overwrite the user's edits.
        QVERIFY(!form.fill(PushPrefs(QJsonObject{{"events", QJsonArray{}}, {"quietFrom", "01:00"}})));
        QCOMPARE(form.events(), (QStringList{"lead.new", "issue.new"}));
        QCOMPARE(form.quietFrom(), QStringLiteral("22:00"));
        QVERIFY(!form.enabled());
    }

    void switchingAnEvent_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QStringList>("next");
        const QStringList two{"lead.new", "issue.new"};
        // A newly switched event is added at the end, and the others keep their order. Switching
        // on an event already present adds no duplicate, and switching off an absent one returns
        // the same list.
        QTest::newRow("on goes last") << QStringList{"lead.new"} << "issue.new" << true << two;
        QTest::newRow("on twice stays once") << two << "lead.new" << true << two;
        QTest::newRow("off") << two << "lead.new" << false << QStringList{"issue.new"};
        QTest::newRow("off when absent") << two << "crawl.done" << false << two;
    }
    void switchingAnEvent()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, code);
        QFETCH(bool, on);
        QFETCH(QStringList, next);
        PushForm form;
        form.setEvents(events);
        // withEvent() returns the new list without storing it; the caller has to pass it to
        // setEvents() to make it count.
        QCOMPARE(form.withEvent(code, on), next);
        QCOMPARE(form.events(), events); // a proposal only
    }

    void body_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<QJsonValue>("sentFrom");
        QTest::addColumn<QJsonValue>("sentTo");
        const QJsonValue null(QJsonValue::Null);
        // Without the check the text is sent as typed, even with a one-digit hour. Empty text
        // becomes null in either mode.
        QTest::newRow("as typed, unchecked") << "7:30"
                                             << "08:00" << false << QJsonValue("7:30") << QJsonValue("08:00");
        QTest::newRow("empty is null") << ""
                                       << "08:00" << false << null << QJsonValue("08:00");
        // With the check, text that is not two digits, a colon and two digits becomes null: "7:30"
        // is too short and "22:00:00" too long. The range is not examined, so "25:99" passes.
        QTest::newRow("checked: one-digit hour") << "7:30"
                                                 << "08:00" << true << null << QJsonValue("08:00");
        QTest::newRow("checked: form only") << "25:99"
                                            << "23:59" << true << QJsonValue("25:99") << QJsonValue("23:59");
        QTest::newRow("checked: seconds") << "22:00:00"
                                          << "" << true << null << null;
        // Blanks are not trimmed, so " 22:00" fails the check although the time inside it is well
        // formed.
        QTest::newRow("checked: blanks around") << " 22:00"
                                                << "08:00 " << true << null << null;
    }
    void body()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, checked);
        QFETCH(QJsonValue, sentFrom);
        QFETCH(QJsonValue, sentTo);
        PushForm form;
        // The form is never filled here, so "enabled" in the expected body is its starting value
        // of true.
        form.setEvents({"lead.new"});
        // The quiet times come in as arguments and not from the form, so the body reflects the
        // text passed at the moment of sending. Comparing the whole object also rules out extra
        // keys.
        const QJsonObject body = form.body(from, to, checked);
        QCOMPARE(body, (QJsonObject{{"enabled", true}, {"events", QJsonArray{"lead.new"}}, {"quietFrom", sentFrom}, {"quietTo", sentTo}}));
    }
};

QM_TEST_GUILESS_MAIN(PushFormTest)
#include "push_form_test.moc"
