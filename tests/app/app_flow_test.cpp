#include "app_fixture.h"
#include "app/config_gate.h"
#include "features/auth/welcome_screen.h"
#include "ui/primitives/app_button.h"

class AppFlowTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;
private Q_SLOTS:
    void initTestCase() { f.startAll(); }
    void welcomeThenLogin()
    {
        apptest::Shown s;
        qmtest::wait(qm::session::bootstrapSession());
        apptest::settle();
        QTRY_VERIFY(s.app->configGate()->outcome() == qm::config_gate::Outcome::page);
        QCOMPARE(s.pageName(), QStringLiteral("WelcomeScreen"));
        auto *welcome = qobject_cast<qm::WelcomeScreen *>(s.page());
        QVERIFY(welcome->isVisible());
        welcome->signInButton()->accessiblePress();
        apptest::settle();
        QCOMPARE(s.pageName(), QStringLiteral("LoginScreen"));
        QVERIFY(s.page()->isVisible());
        QVERIFY(!welcome->isVisible());
    }
};

QTEST_MAIN(AppFlowTest)
#include "app_flow_test.moc"
