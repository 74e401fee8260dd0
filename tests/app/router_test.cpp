/*
 * Drives the router through a small table of label pages and compares its state with the widgets a
 * view builds from it. Matching is tested on the route table alone; the other tests open locations
 * by go, push, goBranch or a redirect, then read the location, the root entries and the page on
 * top. Where a view is used, it is built on a living router and follows its stacks. Each test
 * makes its own table, so none depends on what another left behind.
 */
#include "test_main.h"
#include "app/router.h"
#include "app/router_view.h"
#include "task_wait.h"
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace qm::router;

namespace {

// A page that remembers what it was built from.
class Page : public QLabel {
public:
    // Keeps a copy of the match, so a test can read the parameters and the modal flag from the
    // widget on screen.
    explicit Page(const RouteMatch &m) : QLabel(m.location), match(m) {}
    RouteMatch match;
};

// The factory returns a bare new widget without a parent; whoever calls it has to take ownership.
PageFactory page()
{
    return [](const RouteMatch &m) -> QWidget * { return new Page(m); };
}

// The tests rely on this shape. The tab shell's branches are 0 for "/", 1 for "/b" and 2 for "/c";
// the "/items" routes and "/other" share one frame shell; "/alone" and "/dialog" stand outside
// both. Paths without a leading slash belong to the route they are nested in.
RouterConfig table(Redirect redirect = {})
{
    RouterConfig c;
    c.routes = {
        RouteNode::tabShell({},
                            {RouteNode::route(QStringLiteral("/"), page()),
                             RouteNode::route(QStringLiteral("/b"), page(), {RouteNode::route(QStringLiteral("child/:x"), page())}),
                             RouteNode::route(QStringLiteral("/c"), page())}),
        RouteNode::route(QStringLiteral("/alone"), page()),
        RouteNode::frameShell(
            {},
            {RouteNode::route(QStringLiteral("/items/new"), page()),
             RouteNode::route(QStringLiteral("/items/:id"), page(),
                              {RouteNode::route(QStringLiteral("parts/:code"), page()), RouteNode::route(QStringLiteral("list"), page()),
                               RouteNode::modalRoute(QStringLiteral("sheet"), page())}),
             RouteNode::route(QStringLiteral("/other"), page())}),
        RouteNode::modalRoute(QStringLiteral("/dialog"), page()),
    };
    c.redirect = std::move(redirect);
    // A plain QLabel, not a Page, so top() gives null while an error page is shown.
    c.errorPage = [](const RouteMatch &m) -> QWidget * { return new QLabel(QStringLiteral("missing ") + m.location); };
    return c;
}

// Page has no Q_OBJECT, which qobject_cast would need, so the type is tested by dynamic_cast.
Page *top(RouterView &view) { return dynamic_cast<Page *>(view.currentPage()); }

} // namespace

// The router as a library: matching, the two ways of opening a location, the stacks of
// the shells and the redirect.
class RouterTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // `depth` counts the pages in the chain, parents included; 0 stands for no match, and then
    // pattern and parameters are not compared.
    void matching_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("params");
        QTest::addColumn<int>("depth");
        QTest::newRow("root") << "/"
                              << "/"
                              << "" << 1;
        QTest::newRow("trailing slash") << "/b/"
                                        << "/b"
                                        << "" << 1;
        QTest::newRow("literal before parameter") << "/items/new"
                                                  << "/items/new"
                                                  << "" << 1;
        // "/items/new" matches the first two segments but has no child "list", so the matcher has
        // to turn back and take "new" as the id.
        QTest::newRow("below the literal takes the parameter") << "/items/new/list"
                                                               << "/items/:id/list"
                                                               << "id=new" << 2;
        QTest::newRow("child with parameter") << "/items/7/parts/x"
                                              << "/items/:id/parts/:code"
                                              << "code=x,id=7" << 2;
        // "%2541" decodes to "%41"; a second decoding would make it "A". The "%2F" must not split
        // the path, so segments are separated before they are decoded.
        QTest::newRow("decoded once") << "/items/a%2Fb%20c/parts/%2541"
                                      << "/items/:id/parts/:code"
                                      << "code=%41,id=a/b c" << 2;
        QTest::newRow("query and fragment are not the path") << "/other?x=1#top"
                                                             << "/other"
                                                             << "" << 1;
        QTest::newRow("case matters") << "/Other"
                                      << ""
                                      << "" << 0;
        // The empty segment is neither skipped nor accepted as an empty id.
        QTest::newRow("empty segment") << "/items//list"
                                       << ""
                                       << "" << 0;
        QTest::newRow("too long") << "/alone/more"
                                  << ""
                                  << "" << 0;
    }
    void matching()
    {
        QFETCH(QString, location);
        QFETCH(QString, pattern);
        QFETCH(QString, params);
        QFETCH(int, depth);
        const RouteTable t(table().routes);
        const MatchChain chain = t.match(location);
        QCOMPARE(chain.pages.size(), depth);
        // An unmatched location has an empty chain, on which last() must not be called.
        if (!depth)
            return;
        QCOMPARE(chain.pages.last().pattern, pattern);
        QStringList got;
        for (auto it = chain.pages.last().params.cbegin(); it != chain.pages.last().params.cend(); ++it)
            got << it.key() + QLatin1Char('=') + it.value();
        // Sorting makes the text independent of the container's order. The last page also carries
        // its parent's parameters: "/items/7/parts/x" gives "code=x,id=7".
        got.sort();
        QCOMPARE(got.join(QLatin1Char(',')), params);
    }

    void queryParameters()
    {
        const RouteTable t(table().routes);
        // A plus sign means a space and "%2B" a plus, so "a+b%2Bc" reads "a b+c". Of two values
        // for one name the last wins, and a value that is present but empty is told apart from a
        // missing one.
        const RouteMatch m = t.match(QStringLiteral("/other?domain=a+b%2Bc&empty=&domain=last")).pages.last();
        QCOMPARE(m.query(QStringLiteral("domain")), QStringLiteral("last"));
        QCOMPARE(m.queryValue(QStringLiteral("empty")), std::optional<QString>(QString()));
        QCOMPARE(m.queryValue(QStringLiteral("none")), std::nullopt);
        const RouteMatch first = t.match(QStringLiteral("/other?domain=a+b%2Bc")).pages.last();
        QCOMPARE(first.query(QStringLiteral("domain")), QStringLiteral("a b+c"));
    }

    void goReplacesAndPushStacks()
    {
        Router r(table());
        RouterView view(&r);
        QCOMPARE(r.location(), QStringLiteral("/"));
        QVERIFY(!r.canPop());

        // The tab shell stays below and the frame shell comes on top of it, which makes two root
        // entries.
        r.push(QStringLiteral("/items/1"));
        QCOMPARE(r.location(), QStringLiteral("/items/1"));
        QCOMPARE(r.rootEntries().size(), 2);
        QCOMPARE(r.rootEntries().last().kind, RootEntry::Kind::frameShell);
        // A second frame page goes into the frame's own stack.
        r.push(QStringLiteral("/other"));
        QCOMPARE(r.rootEntries().size(), 2);
        QCOMPARE(r.rootEntries().last().pages.size(), 2);
        // Back first empties the frame's own stack, then drops the frame, and at the last page
        // returns false without changing anything.
        QVERIFY(r.pop());
        QCOMPARE(r.location(), QStringLiteral("/items/1"));
        QVERIFY(r.pop());
        QCOMPARE(r.location(), QStringLiteral("/"));
        QVERIFY(!r.pop());

        // go builds the parents of a child route and replaces everything.
        r.push(QStringLiteral("/alone"));
        // The tab shell, the frame and "/alone" all give way to one frame entry holding two pages,
        // "/items/5" and its part, so back leads to a parent that was not opened before.
        r.go(QStringLiteral("/items/5/parts/p?q=1"));
        QCOMPARE(r.rootEntries().size(), 1);
        QCOMPARE(r.rootEntries().first().pages.size(), 2);
        QCOMPARE(top(view)->match.param(QStringLiteral("code")), QStringLiteral("p"));
        QVERIFY(r.pop());
        QCOMPARE(r.location(), QStringLiteral("/items/5"));
        QVERIFY(!r.tabState().has_value());
    }

    void modalPagesStayInTheirNavigator()
    {
        Router r(table());
        RouterView view(&r);
        r.push(QStringLiteral("/items/3"));
        // The sheet is declared inside the frame shell, so it joins that shell's stack and the
        // root count stays at 2. "/dialog" is declared outside and becomes a third entry. The
        // ancestor checks show the same in the widget tree.
        r.push(QStringLiteral("/items/3/sheet"));
        QCOMPARE(r.rootEntries().size(), 2);
        QVERIFY(top(view)->match.modal);
        QVERIFY(view.frameShellWidget()->isAncestorOf(view.currentPage()));
        r.push(QStringLiteral("/dialog"));
        QCOMPARE(r.rootEntries().size(), 3);
        QVERIFY(top(view)->match.modal);
        QVERIFY(!view.frameShellWidget()->isAncestorOf(view.currentPage()));
    }

    void branchesKeepTheirStacks()
    {
        Router r(table());
        RouterView view(&r);
        r.go(QStringLiteral("/b"));
        r.push(QStringLiteral("/b/child/one"));
        QWidget *child = view.currentPage();
        QCOMPARE(r.location(), QStringLiteral("/b/child/one"));
        // A QPointer turns null if the page is destroyed, so the comparison after the switches
        // fails for a page that was built anew.
        QPointer<QWidget> firstBranchRoot = view.branchStack(0)->widget(0);

        r.goBranch(2);
        QCOMPARE(r.location(), QStringLiteral("/c"));
        r.goBranch(1);
        QCOMPARE(r.location(), QStringLiteral("/b/child/one"));
        // The same pointer means the child page was kept while another branch was shown, not
        // rebuilt for the same location.
        QCOMPARE(view.currentPage(), child);
        QCOMPARE(view.branchStack(1)->count(), 2);
        QCOMPARE(view.branchStack(0)->widget(0), firstBranchRoot.data());

        // The current tab once more: back to its root.
        r.goBranch(1, true);
        QCOMPARE(r.location(), QStringLiteral("/b"));
        // A page removed by deleteLater() goes away when its event is delivered. No event loop
        // runs here, so that is done by hand before the count is expected to fall from 2 to 1.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(view.branchStack(1)->count(), 1);

        // go keeps a page that stands for the same location.
        QWidget *bRoot = view.currentPage();
        r.go(QStringLiteral("/items/1"));
        QCOMPARE(r.tabState().has_value(), false);
        r.go(QStringLiteral("/b"));
        QVERIFY(view.currentPage() != bRoot); // the tab shell was left, so it was built anew
        bRoot = view.currentPage();
        // This time the tab shell stays, since only the branch changes, so going back to "/b"
        // finds the same widget.
        r.goBranch(0);
        r.go(QStringLiteral("/b"));
        QCOMPARE(view.currentPage(), bRoot);
    }

    void pushOfABranchSwitchesToIt()
    {
        Router r(table());
        RouterView view(&r);
        // Inside the tab shell a push of another branch's root switches the branch and adds no
        // root entry.
        r.push(QStringLiteral("/c"));
        QCOMPARE(r.currentBranch(), 2);
        QCOMPARE(r.rootEntries().size(), 1);

        // From a frame page the tab shell comes on top, and back returns to the frame.
        r.push(QStringLiteral("/items/9"));
        r.push(QStringLiteral("/b"));
        // Tab shell, frame, and a second tab shell on top. The last pop ends at "/c", which shows
        // that the lower shell kept its own branch.
        QCOMPARE(r.rootEntries().size(), 3);
        QCOMPARE(r.currentBranch(), 1);
        QCOMPARE(view.currentPage(), view.branchStack(1)->currentWidget());
        QVERIFY(r.pop());
        QCOMPARE(r.location(), QStringLiteral("/items/9"));
        QVERIFY(r.pop());
        QCOMPARE(r.location(), QStringLiteral("/c"));
    }

    void unmatchedShowsTheErrorPage()
    {
        Router r(table());
        RouterView view(&r);
        r.go(QStringLiteral("/nowhere?x=1"));
        auto *label = qobject_cast<QLabel *>(view.currentPage());
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("missing /nowhere?x=1"));
        r.push(QStringLiteral("/also/missing"));
        QCOMPARE(r.rootEntries().size(), 2);
        QCOMPARE(r.location(), QStringLiteral("/also/missing"));
    }

    void pushGivesThePopValue()
    {
        Router r(table());
        auto task = r.pushForResult(QStringLiteral("/alone"));
        // wait() blocks until the task completes, so the pop has to come from a timer that fires
        // while it waits.
        QTimer::singleShot(10, [&] { r.pop(QStringLiteral("done")); });
        QCOMPARE(qmtest::wait(std::move(task)).toString(), QStringLiteral("done"));

        // A page that is replaced by go completes without a value.
        auto replaced = r.pushForResult(QStringLiteral("/items/1"));
        QTimer::singleShot(10, [&] { r.go(QStringLiteral("/c")); });
        // An invalid QVariant stands for no value. The task still has to complete, or its caller
        // would wait on.
        QVERIFY(!qmtest::wait(std::move(replaced)).isValid());
    }

    void redirectRunsBeforeEveryNavigationAndOnRefresh()
    {
        bool closed = true;
        QStringList asked;
        // `closed` is captured by reference, so setting it to false later changes the answer
        // without a new router.
        Router r(table([&](const QString &loc) -> std::optional<QString> {
            asked << loc;
            if (closed && loc != QLatin1String("/alone"))
                return QStringLiteral("/alone");
            return std::nullopt;
        }));
        // The redirect is asked during construction already: the start at "/" was turned into
        // "/alone".
        QCOMPARE(r.location(), QStringLiteral("/alone"));
        r.push(QStringLiteral("/items/1"));
        QCOMPARE(r.location(), QStringLiteral("/alone"));
        QCOMPARE(r.rootEntries().size(), 1); // a redirected push replaces
        QVERIFY(asked.contains(QStringLiteral("/items/1")));
        closed = false;
        r.refresh();
        // The refresh asks again, but the redirect now returns nothing, and the router stays where
        // it is instead of returning to the location refused earlier.
        QCOMPARE(r.location(), QStringLiteral("/alone"));
        r.push(QStringLiteral("/items/1"));
        QCOMPARE(r.location(), QStringLiteral("/items/1"));

        // A redirect that never settles stops after a few steps.
        int steps = 0;
        // This redirect always names another location: "/" leads to "/b", "/b" to "/c" and "/c"
        // back to "/b". The constructor must still return, after at most six questions.
        Router loop(table([&](const QString &loc) -> std::optional<QString> {
            ++steps;
            return loc == QLatin1String("/b") ? QStringLiteral("/c") : QStringLiteral("/b");
        }));
        QVERIFY(steps <= 6);
    }

    void aNewViewRebuildsEveryPage()
    {
        Router r(table());
        auto view = std::make_unique<RouterView>(&r);
        r.push(QStringLiteral("/items/2"));
        r.push(QStringLiteral("/items/2/list"));
        QPointer<QWidget> before = view->currentPage();
        view.reset();
        // The pages die together with their view, at once and not by a deferred delete, while the
        // router keeps its stacks.
        QVERIFY(before.isNull());
        RouterView again(&r);
        QCOMPARE(top(again)->match.location, QStringLiteral("/items/2/list"));
        // The page beneath has to be there in the new view as well, not just the one on top.
        QVERIFY(r.pop());
        QCOMPARE(top(again)->match.location, QStringLiteral("/items/2"));
    }
};

QM_TEST_MAIN(RouterTest)
#include "router_test.moc"
