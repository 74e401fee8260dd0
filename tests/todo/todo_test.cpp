// The to-do list against the stand-in: the empty states, the bulk bar and the selection,
// the single and bulk requests with their bodies, the read-only view and the card texts.
#include "test_main.h"
#include "features/todo/todo_cards.h"
#include "features/todo/todo_screen.h"
#include "org_fixture.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/glass_card.h"

using qm::TodoScreen;
using namespace qmtest;

namespace {

// The fixed fields matter to cardTexts, which expects "due 20 Dec" and "Impact 4/5" from the date
// and the impact given here.
QJsonObject task(const QString &id, const QString &status = QStringLiteral("proposed"))
{
    return QJsonObject{
        {"id", id},           {"title", "Fix the title of " + id}, {"status", status}, {"group", "technical"}, {"site", "Pembe Pati"},
        {"workspace", "Web"}, {"dueAt", "2026-12-20T09:00:00Z"},   {"impact", 4}};
}

// Only the data part of a reply. A test that hands it straight to a server script has to wrap it
// in envelope itself.
QJsonObject lists(const QJsonArray &tasks, const QJsonArray &content = {}, const QJsonArray &social = {})
{
    return QJsonObject{{"tasks", tasks}, {"content", content}, {"social", social}};
}

// The card once the list shows it (a cell kept from an earlier session shows its old
// value until the reload arrives).
qm::ui::GlassCard *waitCard(const QWidget *w, const QString &id)
{
    // After a wait that runs out the lookup can still come back empty, so callers check the result
    // before they use it.
    QM_WAIT_OR_FAIL([&] { return card(w, id); }, 5000);
    return card(w, id);
}

} // namespace

// The service starts once, and init resets it before every test function and every data row, so
// scripts, toasts and requests of one row do not count in the next. Most tests script their
// replies before open, because the page asks for its pending list as soon as it is shown.
class TodoTest : public QObject {
    Q_OBJECT

    ScreenFixture fx;

    // Signs in and shows a fresh page, then waits in three steps: the request has reached the
    // service, the cell of the current tab has its reply, and the widgets show something. A failed
    // sign-in throws out of here.
    TodoScreen *open(const QString &email = QStringLiteral("demo@quillmor.example"),
                     const QString &password = QStringLiteral("demo-pass-2026"))
    {
        fx.signIn(email, password);
        auto *screen = fx.show(new TodoScreen);
        // A cell kept from the last test shows its old value until the new reply is in.
        QM_WAIT_OR_FAIL([&] { return count(fx, "tasks") >= 1; }, 5000);
        // The request count alone only tells that the service was asked; this waits until the
        // reply has arrived in the cell the page reads.
        QM_WAIT_OR_FAIL(
            [&] {
                return !qm::providers::appContainer->read(qm::providers::tasksProvider({std::nullopt, screen->tab()})).isLoading();
            },
            5000);
        // A loaded cell does not mean that the widgets are built yet. Either a card or an empty
        // state will do, so a test that needs a certain card still has to wait for it.
        QM_WAIT_OR_FAIL([&] { return !shown<qm::ui::GlassCard>(screen).isEmpty() || !shown<qm::ui::EmptyState>(screen).isEmpty(); }, 5000);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }
    void init() { fx.reset(); }

    void empty_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("hasText");
        QTest::newRow("pending") << "pending"
                                 << "Nothing waiting for you" << true;
        QTest::newRow("planned") << "planned"
                                 << "Nothing here" << false;
    }
    // The reply is scripted for the tab of the row. In the "planned" row the page first opens on
    // the pending tasks and changes over with setTab.
    void empty()
    {
        QFETCH(QString, tab);
        QFETCH(QString, title);
        QFETCH(bool, hasText);
        serve(fx, "tasks?status=" + tab, lists({}));
        auto *screen = open();
        screen->setTab(tab);
        QVERIFY(spinUntil([&] { return !shown<qm::ui::EmptyState>(screen).isEmpty(); }, 5000));
        const auto states = shown<qm::ui::EmptyState>(screen);
        QCOMPARE(states.size(), 1);
        QVERIFY(textsIn(screen).contains(title));
        QCOMPARE(states[0]->hasText(), hasText);
    }

    // The bar needs at least two tasks: with t1 alone it is missing, and with t1 and t2 it
    // appears.
    void bulkBar()
    {
        serve(fx, "tasks?status=pending", lists({task("t1")}));
        auto *screen = open();
        QVERIFY(waitCard(screen, "t1"));
        QVERIFY(!named(screen, "bulkBar"));
        // The old script is removed first, so that the reload can only get the list with both
        // tasks.
        fx.service.server->clearScripts();
        serve(fx, "tasks?status=pending", lists({task("t1"), task("t2")}));
        qm::providers::appContainer->invalidate(qm::providers::tasksProvider);
        QVERIFY(spinUntil([&] { return card(screen, "t2"); }, 5000));
        QCOMPARE(buttonLabels(named(screen, "bulkBar")), QStringList{"Select all"});

        card(screen, "t2")->accessiblePress();
        QCOMPARE(screen->selection(), QStringList{"t2"});
        QCOMPARE(buttonLabels(named(screen, "bulkBar")), (QStringList{"Select all", "Approve (1)", "Reject"}));
        card(screen, "t1")->accessiblePress();
        // The selection keeps the order of the presses, here t2 before t1, while "Select all"
        // below takes the order of the list. The bulk request sends the ids in selection order.
        QCOMPARE(screen->selection(), (QStringList{"t2", "t1"}));
        QVERIFY(buttonLabelled(screen, "Clear selection"));
        buttonLabelled(screen, "Clear selection")->accessiblePress();
        QVERIFY(screen->selection().isEmpty());
        buttonLabelled(screen, "Select all")->accessiblePress();
        QCOMPARE(screen->selection(), (QStringList{"t1", "t2"}));

        // Another tab and back: the selection is gone.
        screen->setTab("planned");
        // There is no wait between the two changes, so the selection has to be dropped by the
        // change itself and not by a reply that comes later.
        screen->setTab("pending");
        QVERIFY(screen->selection().isEmpty());
    }

    // Only "defer" carries a value, seven days; the other two are expected to send nothing in
    // their bodies.
    void singleActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QJsonObject>("body");
        QTest::newRow("approve") << "approve" << QJsonObject{};
        QTest::newRow("defer") << "defer" << QJsonObject{{"days", 7}};
        QTest::newRow("reject") << "reject" << QJsonObject{};
    }
    // Follows one request through its life: the button is busy while it is open, then come the
    // toast, the reload and the selection that is still there.
    void singleActions()
    {
        QFETCH(QString, action);
        QFETCH(QJsonObject, body);
        auto *screen = open(); // the stand-in's pending tasks
        QVERIFY(spinUntil([&] { return card(screen, "tsk_ana_3"); }, 5000));
        QVERIFY(card(screen, "tsk_ana_3"));
        card(screen, "tsk_ana_3")->accessiblePress(); // the selection outlives a single action
        // Taken before the press, so that the reload after the action is told apart from the loads
        // that open caused.
        const int loads = count(fx, "tasks");
        // The delay keeps the request open long enough for the busy state to be seen after settle.
        fx.service.server->script(qm::standin::Script::delayed("tasks/tsk_ana_3/" + action, 200));
        auto *b = card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>(action);
        QVERIFY(b);
        b->accessiblePress();
        settle();
        // The key is the task id with the action joined on directly, such as "tsk_ana_3approve",
        // so one button of one card can be told from all others.
        QCOMPARE(screen->busyKey(), std::optional<QString>("tsk_ana_3" + action));
        QVERIFY(card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>(action)->isBusy());
        QVERIFY(!card(screen, "tsk_ana_4")->findChild<qm::ui::AppButton *>(action)->isBusy());
        QVERIFY(spinUntil([&] { return !screen->busyKey(); }, 5000));
        const auto sent = fx.service.requests("tasks/tsk_ana_3/" + action, "POST");
        QCOMPARE(sent.size(), 1);
        // A body that is empty parses to an empty object too, so the "approve" and "reject" rows
        // accept both no body and {}.
        QCOMPARE(QJsonDocument::fromJson(sent[0].body).object(), body);
        QCOMPARE(toastTexts(), QStringList{"Done"});
        QVERIFY(spinUntil([&] { return count(fx, "tasks") > loads; }, 3000));
        QVERIFY(count(fx, "tasks") > loads);
        QCOMPARE(screen->selection(), QStringList{"tsk_ana_3"});
    }

    // A decision the service accepted shows at once: an approved or rejected task leaves the
    // pending list before the reload is in, a deferred one stays. The reload then shows what
    // the service lists, also a task it still lists.
    void decisionShownBeforeReload_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("listedAgain");
        QTest::addColumn<bool>("shownAtOnce");
        QTest::addColumn<bool>("shownAfterReload");
        QTest::newRow("approve") << "approve" << false << false << false;
        QTest::newRow("reject") << "reject" << false << false << false;
        QTest::newRow("defer") << "defer" << false << true << true;
        // The service has the last word: the approved task disappears at once, then comes back
        // because the reload still lists it.
        QTest::newRow("approve, listed again") << "approve" << true << false << true;
    }
    void decisionShownBeforeReload()
    {
        QFETCH(QString, action);
        QFETCH(bool, listedAgain);
        QFETCH(bool, shownAtOnce);
        QFETCH(bool, shownAfterReload);
        auto *screen = open(); // the stand-in's pending tasks
        QVERIFY(waitCard(screen, "tsk_ana_3"));
        QVERIFY(card(screen, "tsk_ana_4"));
        const int loads = count(fx, "tasks");
        // The reload after the action waits at the service until released.
        auto reload = listedAgain
            ? qm::standin::Script::answer("tasks?status=pending", 200, envelope(lists({task("tsk_ana_3"), task("tsk_ana_4")})))
            : qm::standin::Script::heldBack("tasks?status=pending");
        // Set for both kinds of script, so that the ready answer of the "listed again" row waits
        // for the release as well.
        reload.held = true;
        fx.service.server->script(reload.onMethod("GET"));
        card(screen, "tsk_ana_3")->findChild<qm::ui::AppButton *>(action)->accessiblePress();
        // Both conditions are needed: the action has ended and its reload has reached the service,
        // where the reply is held. What the page shows now can therefore not come from that reply.
        QVERIFY(spinUntil([&] { return !screen->busyKey() && count(fx, "tasks") > loads; }, 5000));
        QCOMPARE(count(fx, "tasks/tsk_ana_3/" + action, "POST"), 1);
        QCOMPARE(bool(card(screen, "tsk_ana_3")), shownAtOnce);
        QVERIFY(card(screen, "tsk_ana_4"));
        const auto pending = qm::providers::tasksProvider({std::nullopt, QStringLiteral("pending")});
        // Proves that the reload was still open during the checks above; had it been answered,
        // they would say nothing about what is shown at once.
        QVERIFY(qm::providers::appContainer->read(pending).isLoading());
        fx.service.server->releaseHeld();
        QVERIFY(spinUntil([&] { return !qm::providers::appContainer->read(pending).isLoading(); }, 5000));
        // The cell can finish loading before the cards follow, so the final state is waited for.
        // In the "defer" row the card is there before and after.
        QVERIFY(spinUntil([&] { return bool(card(screen, "tsk_ana_3")) == shownAfterReload; }, 5000));
        QVERIFY(card(screen, "tsk_ana_4"));
    }

    // A refused action must change nothing: the card and the selection stay, the list is not
    // loaded again, and the toast shows the reply's "message", not its "error" code.
    void failedActionKeepsEverything()
    {
        serve(fx, "tasks?status=pending", lists({task("t1"), task("t2")}));
        auto *screen = open();
        QVERIFY(waitCard(screen, "t1"));
        card(screen, "t1")->accessiblePress();
        fx.service.server->script(
            qm::standin::Script::answer("tasks/t1/approve", 409, QJsonObject{{"error", "invalid_state"}, {"message", "Not now"}}));
        const int loads = count(fx, "tasks");
        card(screen, "t1")->findChild<qm::ui::AppButton *>("approve")->accessiblePress();
        QVERIFY(spinUntil([&] { return !toastTexts().isEmpty(); }, 5000));
        QCOMPARE(toastTexts(), QStringList{"Not now"});
        QVERIFY(!screen->busyKey());
        QCOMPARE(screen->selection(), QStringList{"t1"});
        QVERIFY(card(screen, "t1"));
        // A reload would be a late event, so it gets time to happen before the count is compared.
        qmtest::expectNothingFor(100);
        QCOMPARE(count(fx, "tasks"), loads);
    }

    // The "dismissed" row answers the dialog with no, and the "refused" row confirms it but has
    // the service reply with 500.
    void bulk_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("status");
        QTest::newRow("approve") << "approve" << true << 200;
        QTest::newRow("reject") << "reject" << true << 200;
        QTest::newRow("dismissed") << "reject" << false << 200;
        QTest::newRow("refused") << "approve" << true << 500;
    }
    void bulk()
    {
        QFETCH(QString, action);
        QFETCH(bool, confirm);
        QFETCH(int, status);
        auto *screen = open(); // the stand-in's pending tasks of the demo organisation
        QVERIFY(waitCard(screen, "tsk_ana_4"));
        auto cards = shown<qm::ui::GlassCard>(screen);
        QStringList ids;
        // A task's card has the task id as its object name. The prefix leaves out the cards of
        // drafts and posts, which the bulk action does not cover.
        for (auto *c : cards)
            if (c->objectName().startsWith("tsk"))
                ids << c->objectName();
        QVERIFY(ids.size() >= 2);
        // Pressed in reverse, so that the body expected below, ids[1] before ids[0], tells
        // selection order from list order.
        card(screen, ids[1])->accessiblePress();
        card(screen, ids[0])->accessiblePress();
        if (status != 200)
            fx.service.server->script(qm::standin::Script::answer("tasks/bulk", status));
        // Only the approve button has the count in its label; the reject button reads the same for
        // any number.
        buttonLabelled(screen, action == "approve" ? "Approve (2)" : "Reject")->accessiblePress();
        auto *box = dialog(fx);
        QVERIFY(box);
        QVERIFY(textsIn(box).contains("This applies to 2 selected tasks."));
        QVERIFY(textsIn(box).contains(action == "approve" ? "Approve tasks" : "Reject tasks"));
        // Answers the dialog directly, in place of a press on one of its buttons.
        box->finish(confirm);
        // Dismissing must send nothing and keep both tasks selected. The pause gives a wrongly
        // sent request time to arrive.
        if (!confirm) {
            qmtest::expectNothingFor(100);
            QCOMPARE(count(fx, "tasks/bulk", "POST"), 0);
            QCOMPARE(screen->selection().size(), 2);
            return;
        }
        QVERIFY(spinUntil([&] { return count(fx, "tasks/bulk", "POST") == 1 && !screen->busyKey(); }, 5000));
        const auto body = fx.service.requests("tasks/bulk", "POST")[0].json();
        QCOMPARE(body, (QJsonObject{{"ids", QJsonArray{ids[1], ids[0]}}, {"action", action}}));
        // The selection is cleared only on success; after the 500 both tasks are still selected.
        QCOMPARE(screen->selection().isEmpty(), status == 200);
    }

    void readOnly()
    {
        // The viewer's organisation lists tasks, a content draft and posts.
        auto *screen = open("viewer@quillmor.example", "viewer-pass-2026");
        // The list has to be there first, or the checks for missing buttons below would pass on an
        // empty page.
        QVERIFY(waitCard(screen, "tsk_bos_1"));
        QVERIFY(!named(screen, "bulkBar"));
        for (const QString &label : {QStringLiteral("Approve"), QStringLiteral("Defer 7 days"), QStringLiteral("Reject")})
            QVERIFY2(!buttonLabelled(screen, label), qPrintable(label));
        // A press is what selects a task, so a card that cannot be pressed keeps the viewer from
        // starting a selection.
        for (auto *c : shown<qm::ui::GlassCard>(screen))
            if (c->objectName().startsWith("tsk"))
                QVERIFY(!c->accessiblePressable());
    }

    // Planned tasks can be neither approved nor selected, and a done task has no buttons at all.
    // Both replies are scripted before open, since each tab asks for its own status.
    void plannedAndDoneTabs()
    {
        serve(fx, "tasks?status=planned", lists({task("p1", "approved")}));
        serve(fx, "tasks?status=done", lists({task("d1", "done")}));
        auto *screen = open();
        screen->setTab("planned");
        QVERIFY(spinUntil([&] { return card(screen, "p1"); }, 5000));
        QVERIFY(!card(screen, "p1")->findChild<qm::ui::AppButton *>("approve"));
        QVERIFY(!card(screen, "p1")->accessiblePressable());
        screen->setTab("done");
        QVERIFY(spinUntil([&] { return card(screen, "d1"); }, 5000));
        QVERIFY(card(screen, "d1")->findChildren<qm::ui::AppButton *>().isEmpty());
    }

    void cardTexts()
    {
        // The two tasks differ in status: "failed" has a label and a tone of its own, while
        // "parked" is unknown to the page and must appear as it stands.
        QJsonObject failed = task("t1", "failed");
        QJsonObject odd = task("t2", "parked");
        odd.insert("description", "Look at the canonical tags");
        const QJsonObject draft{{"id", "c1"},           {"siteId", "5e1a00000008"}, {"title", "Kedi mamasi rehberi"},
                                {"site", "Pembe Pati"}, {"wordCount", 0},           {"createdAt", "2026-12-15T10:00:00Z"}};
        const QJsonObject post{
            {"id", "s1"}, {"kind", "instagram_reel_story"}, {"text", "Yeni sezon"}, {"createdAt", "2026-12-15T10:00:00Z"}};
        // One reply fills all three lists, so tasks, a draft and a post stand on the page
        // together.
        serve(fx, "tasks?status=pending", lists({failed, odd}, {draft}, {post}));
        auto *screen = open();
        QVERIFY(spinUntil([&] { return card(screen, "s1"); }, 5000));
        const auto badges = badgeTexts(card(screen, "t1"));
        QCOMPARE(badges, (QStringList{"Technical", "Failed"}));
        QCOMPARE(qm::todo::statusTone("failed"), qm::Tone::danger);
        QCOMPARE(badgeTexts(card(screen, "t2"))[1], QString("parked"));
        QVERIFY(textsIn(card(screen, "t2")).contains("Look at the canonical tags"));
        QVERIFY(textsIn(card(screen, "t1")).contains("Pembe Pati · Web · due 20 Dec · Impact 4/5"));
        const QStringList draftTexts = textsIn(card(screen, "c1"));
        // A word count of 0 reads "No text yet", and the dash after E-E-A-T stands for a value the
        // draft does not have. Only the start is compared, so the text after the last dot is left
        // open.
        QVERIFY2(std::any_of(draftTexts.begin(), draftTexts.end(),
                             [](const QString &t) { return t.startsWith(QString::fromUtf8("No text yet · E-E-A-T \u2014 · ")); }),
                 qPrintable(draftTexts.join('|')));
        // Only the first underscore of the kind becomes a space: "instagram_reel_story" turns into
        // "instagram reel_story".
        QCOMPARE(badgeTexts(card(screen, "s1"))[1], QString("instagram reel_story"));
        card(screen, "c1")->accessiblePress();
        settle();
        // The path is put together from the draft's siteId and id, and it is pushed, not gone to,
        // so the list stays underneath.
        QCOMPARE(fx.opened, QStringList{"push /sites/5e1a00000008/content/c1"});

        // Posts: approve sends approve, reject sends cancel.
        card(screen, "s1")->findChild<qm::ui::AppButton *>("cancel")->accessiblePress();
        QVERIFY(spinUntil([&] { return count(fx, "social/posts/s1/cancel", "POST") == 1; }, 5000));
        QCOMPARE(count(fx, "social/posts/s1/cancel", "POST"), 1);
    }
};

QM_TEST_MAIN(TodoTest)
#include "todo_test.moc"
