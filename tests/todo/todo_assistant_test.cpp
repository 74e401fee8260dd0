// A plan task handed to the assistant from the to-do list, against the stand-in's stream
// and a fake Claude Code: the instruction, the engine choice, the running line, the answer
// box, the busy guard and the reload when the turn ends.
#include "test_main.h"
#include "assistant_fixture.h"
#include "features/todo/todo_assistant.h"
#include "features/todo/todo_screen.h"
#include "org_fixture.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/icon_button.h"
#include <QDir>

using qm::TodoScreen;
using qm::standin::Script;
using namespace qmtest;

namespace {

// The cards' assistant buttons share one object name, so this gives those of the whole page; a
// test that wants one card's button searches that card.
QList<qm::ui::AppButton *> assistantButtons(const QWidget *w)
{
    QList<qm::ui::AppButton *> out;
    for (auto *b : shown<qm::ui::AppButton>(w))
        if (b->objectName() == "assistant")
            out << b;
    return out;
}

} // namespace

// One fixture serves all the tests. Those that talk to the assistant reset it first, with true
// only in the test that expects the "claude" engine.
class TodoAssistantTest : public QObject {
    Q_OBJECT

    AssistantFixture fx;

    // Waits for the card the tests act on. A wait that runs out marks the test as failed but still
    // returns the screen.
    TodoScreen *open()
    {
        auto *screen = fx.screen.show(new TodoScreen);
        QM_WAIT_OR_FAIL([&] { return card(screen, "tsk_ana_3"); }, 5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    // An empty description and a missing one must give the same text: the title, then a blank
    // line, with no extra empty line where the description would stand.
    void instruction_data()
    {
        QTest::addColumn<QJsonValue>("description");
        QTest::addColumn<QString>("middle");
        QTest::newRow("with description") << QJsonValue("Five images above 1 MB") << "Compress\nFive images above 1 MB\n\n";
        QTest::newRow("empty description") << QJsonValue("") << "Compress\n\n";
        QTest::newRow("no description") << QJsonValue(QJsonValue::Undefined) << "Compress\n\n";
    }
    void instruction()
    {
        QFETCH(QJsonValue, description);
        QFETCH(QString, middle);
        QJsonObject task{
            {"id", "tsk_1"}, {"title", "Compress"}, {"site", "Pembe Pati"}, {"workspace", "Web"}, {"dueAt", "2026-12-20T09:00:00Z"}};
        // The undefined value stands for a missing key, so the key is left out of the task
        // altogether.
        if (!description.isUndefined())
            task.insert("description", description);
        const QString text = qm::todo::instruction(task);
        QVERIFY(text.startsWith("Quillmor plan task for Pembe Pati (workspace \"Web\", task id tsk_1, due 2026-12-20T09:00:00Z):\n"));
        // Anchoring on the end of the heading and the start of the closing request leaves no room
        // for stray text: with a description the part between is "Compress\nFive images above 1
        // MB\n\n".
        QVERIFY2(text.contains("):\n" + middle + "Do what you can with the Quillmor tools"), qPrintable(text));
        QVERIFY(text.endsWith("otherwise list exactly what the owner must do."));
    }

    // Follows one turn from the button press to the dismissed answer. The order matters, as the
    // running state has to be checked before waitIdle lets the turn end.
    void runOnTheService()
    {
        fx.reset(false);
        auto *screen = open();
        // Slows the stream so that the turn is still under way while the running line and the
        // inactive buttons are checked.
        fx.service.server->setStreamStepDelay(60);
        const int buttons = assistantButtons(screen).size();
        // With a single button, the check below could not show that the other cards are blocked as
        // well.
        QVERIFY(buttons >= 2);
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([&] { return screen->runningTask().has_value(); }, 5000));
        QCOMPARE(screen->runningTask(), std::optional<QString>("tsk_ana_3"));
        QVERIFY(named(card(screen, "tsk_ana_3"), "assistantRunning"));
        for (auto *b : assistantButtons(screen))
            QVERIFY(!b->isActive());
        QCOMPARE(assistantState().engine, QString("server"));
        // The stand-in logs the request once it has read it.
        QVERIFY(spinUntil([&] { return !fx.service.requests("assistant", "POST").isEmpty(); }, 5000));
        const auto sent = fx.service.requests("assistant", "POST");
        QCOMPARE(sent.size(), 1);
        QVERIFY(QString::fromUtf8(sent[0].body).contains("task id tsk_ana_3"));
        // Counted while the turn is running, so a higher number later proves a reload that came
        // after this point.
        const int loads = count(fx.screen, "tasks");
        waitIdle();
        // The card is looked up on each pass and tested before its parts are read, since the list
        // can be without it for a moment.
        QVERIFY(spinUntil(
            [&] { return !screen->runningTask() && card(screen, "tsk_ana_3") && named(card(screen, "tsk_ana_3"), "assistantResult"); },
            5000));
        QVERIFY(screen->results().contains("tsk_ana_3"));
        QVERIFY(named(card(screen, "tsk_ana_3"), "answerIcon"));
        QVERIFY(toastTexts().contains("The assistant finished the task."));
        // The answer and the reload are separate events, so the answer being on the card does not
        // prove that the list was asked for again.
        QVERIFY(spinUntil([&] { return count(fx.screen, "tasks") > loads; }, 5000));
        QVERIFY(count(fx.screen, "tasks") > loads);
        for (auto *b : assistantButtons(screen))
            QVERIFY(b->isActive());
        // The picture is taken only when the variable names a folder, and after the finite
        // animations have ended, so that it does not catch a half-finished fade.
        if (const QString dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR"); !dir.isEmpty()) {
            QDir().mkpath(dir);
            QVERIFY(qmtest::spinUntil([&] { return qmtest::animationsDone(screen); }, 10000));
            card(screen, "tsk_ana_3")->grab().save(dir + "/todo-assistant-answer.png");
        }
        // The close button removes the answer.
        named<qm::ui::IconButton>(card(screen, "tsk_ana_3"), "dismiss")->accessiblePress();
        settle();
        QVERIFY(screen->results().isEmpty());
        QVERIFY(!named(card(screen, "tsk_ana_3"), "assistantResult"));
    }

    // A failed request must leave an answer marked as an error on the card, not just end the turn.
    void errorAnswer()
    {
        fx.reset(false);
        auto *screen = open();
        fx.service.server->script(Script::answer("assistant", 500, QJsonObject{{"error", "boom"}}).onMethod("POST"));
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([&] { return screen->results().contains("tsk_ana_3"); }, 8000));
        QVERIFY(screen->results().value("tsk_ana_3").error);
        settle();
        QVERIFY(named(card(screen, "tsk_ana_3"), "errorIcon"));
        // Starting again removes the old answer at once.
        fx.service.server->setStreamStepDelay(60);
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([&] { return screen->runningTask().has_value(); }, 5000));
        QVERIFY(!screen->results().contains("tsk_ana_3"));
        // Lets the second turn end here, so that it does not run on into the next test's reset.
        waitIdle();
    }

    // The chat and the to-do list share one assistant. While the chat's turn runs, a press on a
    // card must be refused with a toast and must not start, queue or send anything.
    void busyElsewhere()
    {
        fx.reset(false);
        auto *screen = open();
        wait(assistant().loadConfig());
        fx.service.server->setStreamStepDelay(150);
        assistant().send("What is broken?");
        // Checked without a wait: send has to mark the assistant busy before it returns, or the
        // press below could slip in.
        QVERIFY(assistantState().busy);
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([] { return !toastTexts().isEmpty(); }, 5000));
        QCOMPARE(toastTexts(), QStringList{"The assistant is busy with another request."});
        QVERIFY(!screen->runningTask());
        waitIdle();
        // Only the chat's own message went out.
        QCOMPARE(fx.service.requests("assistant", "POST").size(), 1);
        // Gives a late "finished" toast time to appear; comparing the whole list afterwards would
        // catch it.
        qmtest::expectNothingFor(50);
        // The chat's own turn gives this page no toast.
        QCOMPARE(toastTexts(), QStringList{"The assistant is busy with another request."});
    }

    // A stopped turn leaves no answer on the card, yet the page still ends its running state and
    // shows the usual closing toast.
    void stoppedTurn()
    {
        fx.reset(false);
        auto *screen = open();
        fx.service.server->setStreamStepDelay(200);
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([&] { return screen->runningTask().has_value(); }, 5000));
        assistant().stop();
        waitIdle();
        QVERIFY(spinUntil([&] { return !screen->runningTask(); }, 5000));
        QVERIFY(screen->results().isEmpty());
        QVERIFY(toastTexts().contains("The assistant finished the task."));
    }

    // The engine is set to "server" first, so finding "claude" afterwards shows that the page's
    // run switched it by itself.
    void localAgentChosen()
    {
        fx.reset(true);
        assistant().setEngine("server");
        auto *screen = open();
        // One line of output ends the turn; its "result" text becomes the content of the card's
        // answer.
        fx.claude.setStdout({R"({"type":"result","result":"Done it."})"});
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>("assistant")->accessiblePress();
        QVERIFY(spinUntil([&] { return screen->runningTask().has_value(); }, 5000));
        waitIdle();
        QVERIFY(spinUntil([&] { return screen->results().contains("tsk_ana_3"); }, 5000));
        QCOMPARE(assistantState().engine, QString("claude"));
        QCOMPARE(screen->results().value("tsk_ana_3").content, QString("Done it."));
        // No POST at all means the service was not asked as well as the local agent.
        QCOMPARE(fx.service.requests("assistant", "POST").size(), 0);
    }
};

QM_TEST_MAIN(TodoAssistantTest)
#include "todo_assistant_test.moc"
