// The new-site form against the stand-in: which names and addresses enable the button, the
// exact body sent, the site page taking the form's place, and the error box.
#include "test_main.h"
#include "app/router.h"
#include "core/links.h"
#include "features/sites/site_new_screen.h"
#include "sites_test_helpers.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/app_input.h"
#include "ui/text_controller.h"
#include <QLabel>
#include <QLineEdit>

using qm::SiteNewScreen;
using qm::standin::Script;
using namespace qm::router;

namespace {

// Builds the route table for the navigation test. The pages are plain labels holding the matched
// location, and a path that matches no route gets the same kind of label through errorPage, so the
// test can read the router's state without building real screens.
RouterConfig table()
{
    const PageFactory page = [](const RouteMatch &m) -> QWidget * { return new QLabel(m.location); };
    RouterConfig c;
    c.routes = {
        RouteNode::frameShell({},
                              {RouteNode::route(QStringLiteral("/sites"), page), RouteNode::route(QStringLiteral("/sites/new"), page),
                               RouteNode::route(QStringLiteral("/sites/:id"), page)})};
    c.errorPage = page;
    return c;
}

} // namespace

// init() runs before each test and also before each row of validation_data(), so every case starts
// signed in after a reset. The POST count and the toast lists in the tests below rely on that
// fresh start.
class SiteNewTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

    SiteNewScreen *openForm() { return fx.show(new SiteNewScreen); }

    // Types as a user would: through the field's editor.
    static void type(qm::ui::AppInput *field, const QString &text)
    {
        // With everything selected, insert() replaces the old text instead of adding to it. The
        // text enters at the editor, while the tests that call setText() on name() or address() go
        // in at the controller.
        field->lineEdit()->setFocus();
        field->lineEdit()->selectAll();
        field->lineEdit()->insert(text);
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void init()
    {
        // The reset comes before the sign-in; the other way round it would act on the session just
        // made.
        fx.reset();
        fx.signIn(qmtest::kEmail, qmtest::kPassword);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        const QString ok = QStringLiteral("https://mavi.example");
        QTest::newRow("one letter") << "M" << ok << false;
        QTest::newRow("two letters") << "Ma" << ok << true;
        QTest::newRow("blanks only") << "    " << ok << false;
        // Three characters, but only one is left after trimming, which is below the minimum of
        // two.
        QTest::newRow("blanks do not count") << " M " << ok << false;
        QTest::newRow("no scheme") << "Mavi"
                                   << "mavi.example" << false;
        QTest::newRow("ftp") << "Mavi"
                             << "ftp://mavi.example" << false;
        // The scheme is compared as written, so capitals fail although URL schemes ignore case in
        // general.
        QTest::newRow("scheme in capitals") << "Mavi"
                                            << "HTTPS://mavi.example" << false;
        QTest::newRow("host without a dot") << "Mavi"
                                            << "https://localhost" << false;
        QTest::newRow("plain http") << "Mavi"
                                    << "http://mavi.example" << true;
        QTest::newRow("path and query") << "Mavi"
                                        << "https://mavi.example/tr/menu?x=1" << true;
        // One character on each side of the dot is enough; the next row shows that the part after
        // the dot may not be empty.
        QTest::newRow("shortest host") << "Mavi"
                                       << "https://a.b" << true;
        QTest::newRow("dot at the end") << "Mavi"
                                        << "https://mavi." << false;
        QTest::newRow("empty address") << "Mavi"
                                       << "" << false;
    }

    void validation()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(bool, valid);
        auto *form = openForm();
        form->name()->setText(name);
        form->address()->setText(address);
        // Lets the queued updates run first, since the button is checked as well as the form's own
        // verdict.
        qmtest::settle();
        QCOMPARE(form->isValid(), valid);
        // The button follows the fields as they change.
        QCOMPARE(form->submitButton()->isActive(), valid);
    }

    void blanksAroundAPastedAddressGo()
    {
        auto *form = openForm();
        type(form->addressField(), QStringLiteral("  https://mavi.example/menu \t"));
        QCOMPARE(form->address()->text(), QStringLiteral("https://mavi.example/menu"));
        QLineEdit *line = form->addressField()->lineEdit();
        QCOMPARE(line->text(), QStringLiteral("https://mavi.example/menu"));
        // The cursor has to follow the cut: 29 characters go in and 25 stay, so it ends at 25,
        // where the user can go on typing.
        QCOMPARE(line->cursorPosition(), int(line->text().size()));
    }

    // The trimmed fields and "crawl": true; then the site page stands where the form stood.
    void addsAndReplacesTheForm()
    {
        Router router(table());
        Router::setAppRouter(&router);
        // The navigator in place is kept so that the end of the test can put it back;
        // installNavigator() makes the form's navigation reach the router above.
        const qm::navigation::Navigator recording = qm::navigation::navigator();
        installNavigator();
        // go() then push() leaves the list underneath the form's location. That is what lets the
        // pop at the end tell a replaced form from one that still lies in the stack.
        router.go(QStringLiteral("/sites"));
        router.push(QStringLiteral("/sites/new"));

        // The fixture shows the real form; the router only holds a label for "/sites/new". The two
        // meet through the installed navigator.
        auto *form = openForm();
        type(form->addressField(), QStringLiteral("https://maviliman.example/"));
        form->name()->setText(QStringLiteral("  Mavi Liman Fırını  "));
        qmtest::settle();
        QVERIFY(form->submitButton()->isActive());
        form->submitButton()->accessiblePress();
        // Checked with no event loop turn in between: the press itself must mark the form and its
        // button busy, so a second press has no gap to slip into.
        QVERIFY(form->isBusy());
        QVERIFY(form->submitButton()->isBusy());
        QVERIFY(qmtest::spinUntil([&] { return router.path().startsWith(QStringLiteral("/sites/site_")); }, 5000));

        const auto posts = fx.service.requests(QStringLiteral("sites"), QStringLiteral("POST"));
        QCOMPARE(posts.size(), 1);
        // The blanks around the name are gone, while the address keeps its closing slash.
        QCOMPARE(posts[0].json(), (QJsonObject{{"name", "Mavi Liman Fırını"}, {"url", "https://maviliman.example/"}, {"crawl", true}}));
        QCOMPARE(qmtest::toastTexts(), QStringList{qm::i18n::tr(QStringLiteral("sites.added"))});
        // Back from the new site's page goes to the list, not to the form.
        QVERIFY(router.pop());
        QCOMPARE(router.path(), QStringLiteral("/sites"));
        // The router is a local object, so the global pointer to it is cleared before it goes out
        // of scope.
        Router::setAppRouter(nullptr);
        qm::navigation::setNavigator(recording);
    }

    // The service's message above the fields; sending again hides it while the request runs.
    void failureShowsTheErrorBox()
    {
        auto *form = openForm();
        form->name()->setText(QStringLiteral("Çağrı"));
        form->address()->setText(QStringLiteral("https://cagriodeme.com.tr/"));
        qmtest::wait(form->submit());
        QVERIFY(form->error());
        QVERIFY(!form->isBusy());
        QVERIFY(form->submitButton()->isActive());
        QVERIFY(qmtest::showsText(form, QStringLiteral("This site has been added already.")));
        // A failed submit keeps what was typed, so the user can correct it and send again.
        QCOMPARE(form->name()->text(), QStringLiteral("Çağrı"));
        QCOMPARE(qmtest::toastTexts(), QStringList{});

        // The 400 ms delay holds the reply back long enough to look at the form while the request
        // is still running.
        fx.service.server->script(Script::delayed(QStringLiteral("sites"), 400).onMethod(QStringLiteral("POST")));
        form->address()->setText(QStringLiteral("https://cagri-yeni.example/"));
        form->submitButton()->accessiblePress();
        qmtest::settle();
        QVERIFY(!form->error());
        // The box may be removed or just hidden. isVisibleTo() asks about visibility relative to
        // the form, so the answer does not depend on the form's window being on screen.
        QVERIFY(form->findChildren<qm::ui::ErrorBox *>().isEmpty() || !form->findChildren<qm::ui::ErrorBox *>().first()->isVisibleTo(form));
        QVERIFY(form->submitButton()->isBusy());
        // Lets the delayed request finish before the test ends, so that its reply does not arrive
        // during a later one.
        QVERIFY(qmtest::spinUntil([&] { return !form->isBusy(); }, 5000));
    }
};

QM_TEST_MAIN(SiteNewTest)
#include "site_new_test.moc"
