// The language pill and its sheet, the organisation pill and the dashboard link, against the
// stand-in service on loopback.
#include "test_main.h"
#include "core/auth/session.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/navigation.h"
#include "features/shared/session_pills.h"
#include "kit_test_support.h"
#include "service_fixture.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/icon.h"
#include "ui/layout/app_list_item.h"
#include "ui/primitives/app_link.h"
#include <QVBoxLayout>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {

// Presses the pills by mouse, key and accessibility call, then checks their text, their callbacks,
// the paths pushed and the requests that reach the service fixture. The language tests go through
// the sheet: openSheetFrom clicks the pill and waits, and only then can languageRow find a row, by
// its object name, among the root's descendants. The organisation tests change AuthStore or the
// pill directly, and recordPush takes the place of real navigation.
AppListItem *languageRow(QWidget *root, const QString &code) { return root->findChild<AppListItem *>(QStringLiteral("lang-") + code); }

// The path is taken by value so the coroutine keeps its own copy, while the list is only pointed
// to and must outlive the call. The empty QVariant is the result handed to whoever awaits the
// push.
QCoro::Task<QVariant> recordPush(QStringList *pushed, QString path)
{
    pushed->append(path);
    co_return QVariant();
}

} // namespace

class PillsTest : public QObject {
    Q_OBJECT
    qmtest::ServiceFixture fx;
    // Made anew in init and dropped in cleanup, so widgets parented to its widget last for one
    // test function or one data row.
    std::unique_ptr<kittest::ThemedRoot> m_root;

    void openSheetFrom(LanguagePill *pill)
    {
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_VERIFY(m_root->widget->findChild<AppSheet *>());
    }

private slots:
    void initTestCase()
    {
        fx.start();
        // Has to be set before init, which loads the English bundle ahead of each test.
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
    }
    void init()
    {
        fx.reset();
        // The language is process-wide and a test here leaves it at Turkish, so each test sets its
        // own starting point.
        qmtest::wait(I18n::use(QStringLiteral("en")));
        m_root = std::make_unique<kittest::ThemedRoot>(AppThemeMode::dark, QSize(700, 600));
        m_root->widget->show();
        // The key needs a live widget, so this follows the making of the root; cleanup goes the
        // other way and clears the key before the root is destroyed.
        feedback::rootNavigatorKey().install(m_root->widget.get());
    }
    void cleanup()
    {
        feedback::rootNavigatorKey().clear();
        m_root.reset();
    }

    void signedOutPickChangesTheLanguageWithoutARequest()
    {
        // The callback is the same in the signed-in test; what differs is the session, and with it
        // whether a request is sent.
        auto *pill = new LanguagePill(&screens::tellServiceLanguage, m_root->widget.get());
        pill->show();
        QVERIFY(pill->shownText().endsWith(QLatin1String(" EN")));
        openSheetFrom(pill);
        QVERIFY(languageRow(m_root->widget.get(), "en")->findChild<IconView *>()); // the check
        QVERIFY(!languageRow(m_root->widget.get(), "tr")->findChild<IconView *>());
        QTest::mouseClick(languageRow(m_root->widget.get(), "tr"), Qt::LeftButton);
        QTRY_COMPARE(I18n::current(), QStringLiteral("tr"));
        QTRY_VERIFY(!m_root->widget->findChild<AppSheet *>());
        QTRY_VERIFY(pill->shownText().endsWith(QLatin1String(" TR")));
        // An absence can't be polled for, so events run for a while first; a late PATCH would then
        // be caught by the next line.
        qmtest::expectNothingFor(50);
        QVERIFY(fx.requests("me", "PATCH").isEmpty());
    }

    // English is already current here, so the choice changes nothing on screen, yet exactly one
    // PATCH with the locale "en" must still go out.
    void signedInPickOfTheCurrentLanguageStillTellsTheService()
    {
        qmtest::wait(session::signIn(QStringLiteral("demo@quillmor.example"), QStringLiteral("demo-pass-2026")));
        QCOMPARE(AuthStore::instance().value().status, AuthStatus::signedIn);
        auto *pill = new LanguagePill(&screens::tellServiceLanguage, m_root->widget.get());
        pill->show();
        openSheetFrom(pill);
        QTest::mouseClick(languageRow(m_root->widget.get(), "en"), Qt::LeftButton);
        QTRY_COMPARE(fx.requests("me", "PATCH").size(), 1);
        QCOMPARE(fx.requests("me", "PATCH").first().json(), QJsonObject({{"locale", "en"}}));
        QTRY_VERIFY(!m_root->widget->findChild<AppSheet *>());
    }

    void orgPillShowsTheOrganisationAndSwitchesOnlyWithTwo()
    {
        QStringList pushed;
        // The push lambda holds a reference to the local list, which is why the test puts an empty
        // navigator back at its end.
        navigation::setNavigator(
            {.go = [](const QString &) {}, .push = [&pushed](QWidget *, const QString &path) { return recordPush(&pushed, path); }});
        auto *pill = screens::orgPill();
        pill->setParent(m_root->widget.get());
        pill->show();
        QVERIFY(!pill->hasOrg());
        // Without an organisation the pill asks for no room at all, so it leaves no gap in a row.
        QCOMPARE(pill->sizeHint(), QSize(0, 0));

        const QJsonObject a{{"id", "a"}, {"name", "Alpha Agency"}};
        AuthStore::instance().setOrgs({a});
        AuthStore::instance().setOrg(a);
        QCOMPARE(pill->orgName(), QStringLiteral("Alpha Agency"));
        QVERIFY(!pill->canSwitch());
        // No layout sizes the pill here, and its hint was 0 × 0 until an organisation was set, so
        // it is given its size before the click.
        pill->resize(pill->sizeHint());
        QTest::mouseClick(pill, Qt::LeftButton);
        qmtest::expectNothingFor(20);
        QVERIFY(pushed.isEmpty());
        QVERIFY(pill->sizeHint().width() <= 180);

        // Only the list grows and the current organisation stays as it was: the pill must follow
        // the list by itself to become switchable.
        AuthStore::instance().setOrgs({a, QJsonObject{{"id", "b"}, {"name", "Beta"}}});
        QVERIFY(pill->canSwitch());
        pill->resize(pill->sizeHint());
        QTest::mouseClick(pill, Qt::LeftButton);
        QTRY_COMPARE(pushed, QStringList({"/org-switcher"}));
        navigation::setNavigator({});
    }

    void orgPillMadeBeforeItsPageIsNoWindowOfItsOwn()
    {
        const QJsonObject a{{"id", "a"}, {"name", "Alpha Agency"}};
        AuthStore::instance().setOrgs({a});
        AuthStore::instance().setOrg(a);
        // Made with an organisation, before the page it goes into: not shown as a window.
        std::unique_ptr<OrgPill> pill(screens::orgPill());
        QVERIFY(pill->hasOrg());
        QVERIFY(!pill->isVisible());
        auto *layout = new QVBoxLayout(m_root->widget.get());
        // The layout makes the root's widget the pill's parent and shows the pill from the event
        // loop, not at once, hence the waiting check that follows.
        layout->addWidget(pill.get());
        QTRY_VERIFY(pill->isVisible());
        QVERIFY(!pill->isWindow());
        // Without an organisation it hides in its page as before.
        AuthStore::instance().setOrg(QJsonObject());
        QVERIFY(!pill->isVisible());
        // The unique_ptr still owns the pill and deletes it as the test returns, before cleanup
        // destroys the root; a deleted child leaves its parent, so it isn't deleted twice.
        layout->removeWidget(pill.get());
    }

    // The pill opens nothing itself: each way of pressing it calls the owner's callback,
    // and only while there is another organisation to switch to.
    void orgPillCallsItsOwnerOnlyWithTwo_data()
    {
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("orgs");
        QTest::addColumn<int>("calls");
        // Four ways of pressing with two organisation counts give eight rows; one organisation
        // expects 0 calls and two expect 1.
        for (const char *press : {"mouse", "space", "return", "accessible"}) {
            QTest::addRow("%s, one organisation", press) << QString::fromLatin1(press) << 1 << 0;
            QTest::addRow("%s, two organisations", press) << QString::fromLatin1(press) << 2 << 1;
        }
    }
    void orgPillCallsItsOwnerOnlyWithTwo()
    {
        QFETCH(QString, press);
        QFETCH(int, orgs);
        QFETCH(int, calls);
        auto *pill = new OrgPill(m_root->widget.get());
        int called = 0;
        pill->setOnSwitch([&called] { ++called; });
        pill->setOrg(QStringLiteral("Alpha Agency"), orgs);
        pill->resize(pill->sizeHint());
        pill->show();
        // Waits until the window is really on screen before any input is sent to the pill.
        QVERIFY(QTest::qWaitForWindowExposed(m_root->widget.get()));
        if (press == QLatin1String("mouse"))
            QTest::mouseClick(pill, Qt::LeftButton);
        else if (press == QLatin1String("space"))
            QTest::keyClick(pill, Qt::Key_Space);
        else if (press == QLatin1String("return"))
            QTest::keyClick(pill, Qt::Key_Return);
        else
            pill->accessiblePress();
        // An exact count, so a key that acted on both press and release would fail with 2.
        QCOMPARE(called, calls);
        // The callback refers to a local counter, so the pill goes before that counter does
        // instead of waiting for cleanup.
        delete pill;
    }

    void dashboardLinkAndBadges()
    {
        std::unique_ptr<AppLink> link(webLink("/settings"));
        QCOMPARE(link->url(), "https://" + Env::dashboardHost() + "/settings");
        QCOMPARE(link->shownText(), i18n::tr("common.openWeb"));
        QCOMPARE(severityTone("critical"), Tone::danger);
        QCOMPARE(severityTone("serious"), Tone::warning);
        // The match is case-sensitive: "critical" is danger, but "Critical" counts as unknown and
        // falls back to neutral.
        QCOMPARE(severityTone("Critical"), Tone::neutral);
        // The severity goes into the translation key as it came, capital included, so an unknown
        // one still gets a text.
        SeverityBadge odd("Critical");
        QCOMPARE(odd.shownText(), i18n::tr("severity.Critical"));
        PlanBadge pro("pro");
        QCOMPARE(pro.shownText(), QStringLiteral("PRO"));
        QCOMPARE(pro.tone(), Tone::violet);
        QCOMPARE(PlanBadge("").tone(), Tone::neutral);
    }
};

QM_TEST_MAIN(PillsTest)
#include "pills_test.moc"
