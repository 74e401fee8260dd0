/*
 * Checks the configuration gate in two ways: decide() is called directly with a table of inputs,
 * and live ConfigGate widgets are fed by the fixture's scripted server. The widget cases mostly
 * set the server's document, refresh mobileConfigProvider and wait, build a gate, then read
 * outcome() and look up buttons by object name under shownWidget(). Provider state, the stored
 * document and the server's settings carry over from case to case, so order matters: the
 * first-start case needs an empty store, and the later-start case relies on the maintenance
 * document that case leaves behind.
 */
#include "test_main.h"
#include "app/config_gate.h"
#include "app_fixture.h"
#include "ui/primitives/app_button.h"
#include <QJsonDocument>
#include <QLabel>

using namespace qm;
using config_gate::Outcome;

// Lets addColumn and QFETCH carry the enum through the test table. It has to stand at global
// scope, because the macro specialises a template of Qt's own.
Q_DECLARE_METATYPE(qm::config_gate::Outcome)

namespace {

// A literal that does not parse gives an empty object, not an error, so a typo here would look
// like the document {}.
QJsonObject doc(const char *json) { return QJsonDocument::fromJson(json).object(); }

// Serves both as the server's answer and as the expected stored copy, so those comparisons cover
// the whole document, support address included.
QJsonObject maintenanceOn()
{
    return doc(
        "{\"maintenance\": {\"enabled\": true, \"message\": \"Back at noon\"}, \"support\": {\"email\": \"help@quillmor.example\"}}");
}

} // namespace

// The configuration gate: what it shows for which document, and where the document comes
// from (the service, the stored copy, the last good one after a failure).
class ConfigGateTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

private Q_SLOTS:
    void initTestCase()
    {
        f.startAll();
        // The 400 ms suit the first-start case: the blank state must give way to the page within
        // 1000 ms, while the answer there is held back for 1500 ms.
        config_gate::setPeriodsForTesting(std::chrono::milliseconds(400), {});
    }

    void decisions_data()
    {
        QTest::addColumn<QString>("document"); // "" = none
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("version");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("first start waits") << "" << true << false << "1.3.2" << Outcome::blank;
        QTest::newRow("first start after the window") << "" << true << true << "1.3.2" << Outcome::page;
        QTest::newRow("fetch failed, nothing stored") << "" << false << false << "1.3.2" << Outcome::page;
        // Unlike "", this is a document that is present but sets nothing.
        QTest::newRow("empty document") << "{}" << false << false << "1.3.2" << Outcome::page;
        QTest::newRow("maintenance on") << "{\"maintenance\": {\"enabled\": true}}" << false << false << "1.3.2" << Outcome::maintenance;
        // Only a JSON true switches maintenance on; the text "true", the number 1 and a bare true
        // in place of the object all leave the page.
        QTest::newRow("maintenance as text") << "{\"maintenance\": {\"enabled\": \"true\"}}" << false << false << "1.3.2" << Outcome::page;
        QTest::newRow("maintenance as 1") << "{\"maintenance\": {\"enabled\": 1}}" << false << false << "1.3.2" << Outcome::page;
        QTest::newRow("maintenance not an object") << "{\"maintenance\": true}" << false << false << "1.3.2" << Outcome::page;
        QTest::newRow("below the minimum") << "{\"minVersion\": {\"windows\": \"1.4\"}}" << false << false << "1.3.2"
                                           << Outcome::updateRequired;
        // The bound is inclusive and a missing part counts as zero: 1.4.0 meets a minimum of 1.4.
        QTest::newRow("equal to the minimum") << "{\"minVersion\": {\"windows\": \"1.4\"}}" << false << false << "1.4.0" << Outcome::page;
        // An empty minimum sets no bound, even for a version as low as 0.1.
        QTest::newRow("empty minimum") << "{\"minVersion\": {\"windows\": \"\"}}" << false << false << "0.1" << Outcome::page;
        // The number 2 is read as version 2, so 1.9.9 falls below it.
        QTest::newRow("minimum as a number") << "{\"minVersion\": {\"windows\": 2}}" << false << false << "1.9.9"
                                             << Outcome::updateRequired;
        // Both conditions hold here (1.3.2 is below 9), which fixes the precedence: maintenance
        // wins.
        QTest::newRow("maintenance before the update") << "{\"maintenance\": {\"enabled\": true}, \"minVersion\": {\"windows\": \"9\"}}"
                                                       << false << false << "1.3.2" << Outcome::maintenance;
        QTest::newRow("a stored document decides while loading")
            << "{\"maintenance\": {\"enabled\": true}}" << true << false << "1.3.2" << Outcome::maintenance;
    }
    void decisions()
    {
        QFETCH(QString, document);
        QFETCH(bool, loading);
        QFETCH(bool, timedOut);
        QFETCH(QString, version);
        QFETCH(Outcome, outcome);
        std::optional<QJsonObject> d;
        // An empty cell leaves the optional unset, while "{}" sets it to an empty object, so
        // decide() can tell no document from an empty one.
        if (!document.isEmpty())
            d = QJsonDocument::fromJson(document.toUtf8()).object();
        QCOMPARE(config_gate::decide(d, loading, timedOut, version), outcome);
    }

    // Runs first: the cell of the configuration lives for the whole program.
    void firstStartIsBlankThenThePageThenMaintenance()
    {
        f.server->setConfig(maintenanceOn());
        f.server->script(standin::Script::delayed(QStringLiteral("config"), 1500));
        // Guards the precondition: a stored document would decide at once and the blank state
        // would never show.
        QVERIFY(!config_gate::cachedMobileConfig());
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        gate.resize(800, 600);
        gate.show();
        QCOMPARE(gate.outcome(), Outcome::blank);
        // The limit stays under the 1500 ms delay, so the page has to come from the waiting window
        // running out, not from the answer.
        QTRY_COMPARE_WITH_TIMEOUT(gate.outcome(), Outcome::page, 1000);
        // A late answer still replaces a page that is already shown.
        QTRY_COMPARE_WITH_TIMEOUT(gate.outcome(), Outcome::maintenance, 3000);
        // The document is kept for the next start.
        QCOMPARE(config_gate::cachedMobileConfig().value_or(QJsonObject()), maintenanceOn());
        QVERIFY(gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("maintenance.support")));
    }

    void laterStartDecidesFromTheStoredDocument()
    {
        // The service is unreachable now; the stored copy still holds maintenance on.
        f.server->script(standin::Script::answer(QStringLiteral("config"), 400).repeat(0));
        // Makes the provider start over, as at a program start. The outcome is then read straight
        // after construction, without waiting for any fetch.
        providers::appContainer->invalidate(config_gate::mobileConfigProvider);
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        QCOMPARE(gate.outcome(), Outcome::maintenance);
        // The next case needs a good answer to its refresh, so the failure script must not outlive
        // this one.
        f.server->clearScripts();
    }

    void failedFetchKeepsTheLastGoodDocument()
    {
        f.server->setConfig(maintenanceOn());
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        gate.show();
        QCOMPARE(gate.outcome(), Outcome::maintenance);

        // A failing fetch (no retry for a 400) leaves maintenance in force.
        f.server->setConfig(doc("{\"maintenance\": {\"enabled\": false}}"));
        f.server->script(standin::Script::answer(QStringLiteral("config"), 400));
        auto *retry = gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("maintenance.retry"));
        QVERIFY(retry);
        retry->accessiblePress();
        // Checking before the fetch has ended would prove nothing, since maintenance is in force
        // until then anyway.
        QTRY_VERIFY(!providers::appContainer->read(config_gate::mobileConfigProvider).isLoading());
        QCOMPARE(gate.outcome(), Outcome::maintenance);
        QCOMPARE(config_gate::cachedMobileConfig().value_or(QJsonObject()), maintenanceOn());

        // The next good fetch switches it off; the retry button is busy while it runs.
        f.server->script(standin::Script::delayed(QStringLiteral("config"), 300));
        // Looked up afresh after the fetch, as the page may have been rebuilt and the earlier
        // pointer left dangling. The 300 ms delay keeps the busy state up long enough to be seen.
        retry = gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("maintenance.retry"));
        retry->accessiblePress();
        QTRY_VERIFY(gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("maintenance.retry"))->isBusy());
        retry = gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("maintenance.retry"));
        QVERIFY(retry && retry->isBusy());
        QTRY_COMPARE_WITH_TIMEOUT(gate.outcome(), Outcome::page, 3000);
    }

    // One gate lives through three documents. The running version must be at least 1.3.2 and below
    // 1.4 for the outcomes to hold.
    void updatePageWithAndWithoutStore()
    {
        f.server->setConfig(
            doc("{\"minVersion\": {\"windows\": \"1.4\"}, \"storeUrls\": {\"windows\": \"https://quillmor.example/get\"}}"));
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        QCOMPARE(gate.outcome(), Outcome::updateRequired);
        QVERIFY(gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("update.store")));

        f.server->setConfig(doc("{\"minVersion\": {\"windows\": \"1.4\"}}"));
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        // The outcome stays updateRequired across this change, so there is no new value to wait
        // for; settling lets the page drop its button first.
        qmtest::settle();
        QCOMPARE(gate.outcome(), Outcome::updateRequired);
        QVERIFY(!gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("update.store")));

        f.server->setConfig(doc("{\"minVersion\": {\"windows\": \"1.3.2\"}}"));
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        QCOMPARE(gate.outcome(), Outcome::page);
    }

    // The button is offered only for an address the link rules would open.
    void storeAddresses_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<bool>("button");
        QTest::newRow("https") << "https://quillmor.example/get" << true;
        QTest::newRow("mailto") << "mailto:sales@quillmor.example" << true;
        QTest::newRow("file") << "file:///C:/Windows/System32/calc.exe" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme alone is not enough: https needs a host as well.
        QTest::newRow("https without host") << "https:///get" << false;
        QTest::newRow("no address") << "not a link" << false;
    }
    void storeAddresses()
    {
        QFETCH(QString, store);
        QFETCH(bool, button);
        const QJsonObject config{{"minVersion", QJsonObject{{"windows", "1.4"}}}, {"storeUrls", QJsonObject{{"windows", store}}}};
        f.server->setConfig(config);
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        qmtest::settle();
        QCOMPARE(gate.outcome(), Outcome::updateRequired);
        // findChild searches only below a widget, so the page is also accepted when it is the
        // shown widget itself.
        QVERIFY(gate.shownWidget()->findChild<QWidget *>(QStringLiteral("UpdateRequiredPage"))
                || gate.shownWidget()->objectName() == QLatin1String("UpdateRequiredPage"));
        // An unusable address removes only the button; the update page stands in every row.
        QCOMPARE(gate.shownWidget()->findChild<ui::AppButton *>(QStringLiteral("update.store")) != nullptr, button);
    }

    void foregroundFetches_data()
    {
        QTest::addColumn<QList<Qt::ApplicationState>>("states");
        QTest::addColumn<bool>("fetches");
        // Becoming active counts as a return only after an inactive or hidden state, so the start
        // does not fetch twice.
        QTest::newRow("the start's first activation") << QList{Qt::ApplicationActive} << false;
        QTest::newRow("back from another window") << QList{Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationActive} << true;
        QTest::newRow("back from hidden") << QList{Qt::ApplicationActive, Qt::ApplicationHidden, Qt::ApplicationActive} << true;
    }
    void foregroundFetches()
    {
        QFETCH(QList<Qt::ApplicationState>, states);
        QFETCH(bool, fetches);
        qmtest::wait(providers::appContainer->refresh(config_gate::mobileConfigProvider));
        ConfigGate gate(new QLabel(QStringLiteral("page")));
        qmtest::settle();
        // Counted after the refresh and the gate's own start have settled, so that only requests
        // caused by the state changes add to it.
        const qsizetype before = f.requests(QStringLiteral("config")).size();
        for (const Qt::ApplicationState state : states)
            tellState(state);
        if (fetches) {
            QTRY_VERIFY(f.requests(QStringLiteral("config")).size() > before);
        } else {
            // A fetch would start asynchronously, so its absence shows only after waiting a while.
            qmtest::expectNothingFor(500);
            QCOMPARE(f.requests(QStringLiteral("config")).size(), before);
        }
    }

private:
    // Emitting the signal reaches its listeners but leaves QGuiApplication::applicationState()
    // unchanged, so only code that uses the signal's argument sees these states.
    static void tellState(Qt::ApplicationState state)
    {
        // What the platform reports when the window loses or gains the focus.
        Q_EMIT qGuiApp->applicationStateChanged(state);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QM_TEST_MAIN(ConfigGateTest)
#include "config_gate_test.moc"
