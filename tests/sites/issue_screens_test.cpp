// The issue list and the issue detail against the stand-in: the code decoding, the severity
// filter with its counts and its refilled rows, a code holding a slash through every
// request, fix and ignore with their exact requests, the reason dialog and the write right.
#include "test_main.h"
#include "app/route_table.h"
#include "app/routes.h"
#include "features/shared/screen_actions.h"
#include "features/sites/ignore_reason_dialog.h"
#include "features/sites/issue_detail.h"
#include "features/sites/issue_group_row.h"
#include "features/sites/issue_list.h"
#include "features/sites/issue_screen.h"
#include "sites_test_helpers.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/app_link.h"
#include <QAccessible>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

using qm::IssueScreen;
using qm::sites::IssueDetailPage;
using qm::sites::IssueList;
using qm::standin::Script;

namespace {

// Opens the issue pages on a shared screen fixture with a scripted service, and checks what is
// drawn, which routes are pushed and which requests are sent. The openList and openDetail helpers
// build an IssueScreen, whose code argument picks the page: "_all" gives the list, another code
// the detail. A scripted reply has to be in place before the request it answers, so scripts come
// before the refresh, the opening or the call that sends it. The fixture is reset and signed in
// again before each test and data row, so a test builds on nothing the one before it did.
const QString kSlash = QStringLiteral("hreflang/invalid");

// Gives the segments of the first filter bar that is visible, or an empty list when there is none.
// Code that indexes the result directly relies on a bar being shown; value() copes with the moment
// when the bar is being replaced.
QList<qm::ui::SegmentedBase::Segment> segmentsOf(const QWidget *w)
{
    // A bar that was just replaced may still be among the children until the event loop has
    // turned.
    qmtest::settle();
    for (auto *s : w->findChildren<qm::ui::SegmentedBase *>())
        if (s->isVisibleTo(w->window()))
            return s->segments();
    return {};
}

// The first shown node of that role below `at` on the accessibility tree.
QAccessibleInterface *accessibleOfRole(QAccessibleInterface *at, QAccessible::Role role)
{
    // An invisible node ends the search for its whole subtree, so a hidden or replaced bar below
    // it is never returned.
    if (!at || at->state().invisible)
        return nullptr;
    if (at->role() == role)
        return at;
    // Depth first, in child order: a node is tested before its children, and the first match ends
    // the search.
    for (int i = 0; i < at->childCount(); ++i)
        if (QAccessibleInterface *found = accessibleOfRole(at->child(i), role))
            return found;
    return nullptr;
}

// The totals are taken as given and not checked against the issues, so a test can let the two
// disagree, such as a total of 5 critical with no critical group.
QJsonObject siteWith(QJsonArray issues, QJsonObject totals)
{
    return {{"id", qmtest::kSite}, {"name", "Çağrı"}, {"domain", "cagriodeme.com.tr"}, {"issues", issues}, {"issueTotals", totals}};
}

} // namespace

class IssueScreensTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

    // Returns once the list has rows or says that there are none. A site that fails to load gives
    // neither, so the test for that case builds its screen itself.
    IssueList *openList(const QString &site = qmtest::kSite)
    {
        auto *screen = fx.show(new IssueScreen(site, QStringLiteral("_all")));
        auto *list = qobject_cast<IssueList *>(screen->page());
        QM_WAIT_OR_FAIL([&] { return !qmtest::rowTitles(list).isEmpty() || qmtest::showsText(list, QStringLiteral("No open issues")); },
                        5000);
        return list;
    }

    // Waits for a link on the page, which belongs to the loaded issue. The site is a separate
    // request and may still be on its way when this returns, so tests that depend on it wait for
    // it themselves.
    IssueDetailPage *openDetail(const QString &code, const QString &site = qmtest::kSite)
    {
        auto *screen = fx.show(new IssueScreen(site, code));
        auto *page = qobject_cast<IssueDetailPage *>(screen->page());
        QM_WAIT_OR_FAIL([&] { return !page->findChildren<qm::ui::AppLink *>().isEmpty(); }, 5000);
        return page;
    }

    // Puts a site document in place of the fixture's for GET requests and loads it into the site's
    // cell. The script comes first, because the refresh would otherwise fetch the fixture's
    // document.
    void answerSite(const QJsonObject &site)
    {
        fx.service.server->script(Script::answer(QStringLiteral("sites/") + qmtest::kSite, 200, QJsonObject{{"ok", true}, {"data", site}})
                                      .onMethod(QStringLiteral("GET"))
                                      .repeat(0));
        // The fresh value first, so that the page does not show the cached one.
        qmtest::wait(qm::screens::refreshCell(qm::providers::siteProvider(qmtest::kSite)));
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    // Qt Test calls this before each test and also before each data row, so every row starts with
    // a fresh session of the account that may write.
    void init()
    {
        fx.reset();
        fx.signIn(qmtest::kEmail, qmtest::kPassword);
    }

    // The severity filter reads each group's severity where the reply's scan found it; the
    // rows show what decoding the group gives. Both agree on replies as the service may
    // write them: escapes, missing and null members, a member named twice.
    void issuesReplyAsWritten_data()
    {
        // Raw bytes and not a QJsonArray: building the value in Qt and writing it out again would
        // lose the escapes and the repeated member these rows are about.
        QTest::addColumn<QByteArray>("issues");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("an escaped severity") << QByteArray(
            R"([{"code":"a","title":"A","severity":"crit\u0069cal"},{"code":"b","title":"B","severity":"info"}])")
                                             << "critical" << QStringList{"A"};
        const QByteArray unsure = R"([{"code":"a","title":"A","severity":null},{"code":"b","title":"B"},)"
                                  R"({"code":"c","title":"C","severity":"warning"},{"code":"d","title":"D","severity":1}])";
        // All four groups appear under "all", whatever their severity holds.
        QTest::newRow("null, missing and no text: all") << unsure << "all" << QStringList{"A", "B", "C", "D"};
        // The null, the missing member and the number 1 match no severity, which leaves C alone.
        QTest::newRow("null, missing and no text: a severity") << unsure << "warning" << QStringList{"C"};
        QTest::newRow("an escaped title") << QByteArray(
            R"([{"code":"a","title":"\u0130ndeks \u0022d\u0131\u015f\u0131\u0022","severity":"serious"}])")
                                          << "serious" << QStringList{QStringLiteral("İndeks \"dışı\"")};
        const QByteArray twice = R"([{"code":"a","title":"A","severity":"info","severity":"critical"},)"
                                 R"({"code":"b","title":"B","severity":"info"}])";
        // Group A is first "info" and then "critical". It has to be found under the second value
        // and, in the next row, be missing under the first.
        QTest::newRow("a severity named twice: the last counts") << twice << "critical" << QStringList{"A"};
        QTest::newRow("a severity named twice: not the first") << twice << "info" << QStringList{"B"};
        // Null, a text and an array stand where groups are expected. They are skipped without
        // taking the valid group between them along.
        QTest::newRow("groups that are no maps are left out")
            << QByteArray(R"([null,{"code":"a","title":"A","severity":"info"},"x",[]])") << "all" << QStringList{"A"};
    }

    // Splices the row's bytes into a site reply, loads it, applies the filter and reads the titles
    // from the row widgets. This compares the filter's reading of the severities with what the
    // decoded groups show.
    void issuesReplyAsWritten()
    {
        QFETCH(QByteArray, issues);
        QFETCH(QString, filter);
        QFETCH(QStringList, titles);
        // No document is given here, because the body is set as bytes in the next step.
        Script reply = Script::answer(QStringLiteral("sites/") + qmtest::kSite, 200).onMethod(QStringLiteral("GET")).repeat(0);
        reply.body = R"({"ok":true,"data":{"id":"5e1a00000001","name":"Kuzey Ege","issues":)" + issues + "}}";
        fx.service.server->script(reply);
        qmtest::wait(qm::screens::refreshCell(qm::providers::siteProvider(qmtest::kSite)));
        IssueList *page = openList();
        page->setFilter(filter);
        qmtest::settle();
        QStringList shown;
        // With no list, or a hidden one, the titles stay empty and the comparison below fails for
        // a row that expects some.
        if (qm::ui::LazyList *list = page->list(); list && list->isVisibleTo(page->window())) {
            QList<QWidget *> rows = list->shownRows();
            // The order of the row widgets is not relied on; their index in the list gives the
            // order on the page.
            std::sort(rows.begin(), rows.end(), [list](QWidget *a, QWidget *b) { return list->indexOf(a) < list->indexOf(b); });
            for (QWidget *row : std::as_const(rows))
                shown << static_cast<qm::sites::IssueGroupRow *>(row)->titleText();
        }
        QCOMPARE(shown, titles);
    }

    // Through the app's route table: the code arrives as it was given to Routes::issue.
    void codes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        // Builds the path as the app does, with the code encoded. The last rows write their paths
        // by hand, to cover links that did not come from there.
        const auto issue = [](const char *code) { return qm::Routes::issue(qmtest::kSite, QString::fromUtf8(code)); };
        QTest::newRow("plain") << issue("missing_h1") << "missing_h1";
        QTest::newRow("slash") << issue("hreflang/invalid") << "hreflang/invalid";
        QTest::newRow("space and Turkish") << issue("başlık eksik") << "başlık eksik";
        // %41 is the encoded form of A. Decoding the path once gives "a%41 b" back, while decoding
        // it twice would give "aA b".
        QTest::newRow("a literal percent sequence") << issue("a%41 b") << "a%41 b";
        QTest::newRow("the list") << issue("_all") << "_all";
        // %5F is the underscore, so the code equals "_all" after decoding and the list must open,
        // not the detail of an issue.
        QTest::newRow("the list, encoded in a link") << "/sites/5e1a00000001/issues/%5Fall"
                                                     << "_all";
        // %zz is no valid escape. The code is kept as typed and the path still matches.
        QTest::newRow("malformed sequence as typed") << "/sites/5e1a00000001/issues/100%zz"
                                                     << "100%zz";
    }

    // Takes the last page of the matched chain, which is the issue page itself, and hands its
    // parameters to an IssueScreen. The screen is never shown: the type of its page and the code
    // it holds are enough.
    void codes()
    {
        QFETCH(QString, path);
        QFETCH(QString, code);
        const qm::router::RouteTable table(qm::router::appRoutes());
        const auto chain = table.match(path);
        QVERIFY(!chain.isEmpty());
        const auto &m = chain.pages.last();
        IssueScreen screen(m.param(QStringLiteral("id")), m.param(QStringLiteral("code")));
        if (code == QLatin1String("_all")) {
            QVERIFY(qobject_cast<IssueList *>(screen.page()));
        } else {
            auto *detail = qobject_cast<IssueDetailPage *>(screen.page());
            QVERIFY(detail);
            QCOMPARE(detail->code(), code);
        }
    }

    // These titles come from the fixture's own site, which has two warnings, two infos and nothing
    // critical. The rows under a severity keep the order they have under "all".
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("titles"); // empty: the "none" line
        QTest::newRow("all") << "all" << QStringList{"Images without alt text", "Invalid hreflang codes", "Large images", "Thin content"};
        QTest::newRow("warning") << "warning" << QStringList{"Images without alt text", "Invalid hreflang codes"};
        QTest::newRow("info") << "info" << QStringList{"Large images", "Thin content"};
        QTest::newRow("critical, none") << "critical" << QStringList{};
    }

    // Reads the counts before choosing a filter, then checks rows and the "none" line together.
    // That line has to appear exactly when no title is expected.
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, titles);
        auto *list = openList();
        // Counts: the number of groups for "all", the service's totals for the others.
        const auto segments = segmentsOf(list);
        // Checked before the indexing below, which needs all five: "all" and the four severities.
        QCOMPARE(segments.size(), 5);
        // As numbers, so that a failure says what it saw (-1: no count).
        QCOMPARE(segments[0].count.value_or(-1), 4);
        // A severity without issues has no count at all, which is different from a count of 0.
        QCOMPARE(segments[1].count, std::optional<int>());
        QCOMPARE(segments[2].count, std::optional<int>());
        // 21 and 20 can't be numbers of groups, since the site has four; they are the totals from
        // the reply.
        QCOMPARE(segments[3].count, std::optional<int>(21));
        QCOMPARE(segments[4].count, std::optional<int>(20));
        list->setFilter(filter);
        QCOMPARE(qmtest::rowTitles(list), titles);
        QCOMPARE(qmtest::showsText(list, QStringLiteral("No open issues")), titles.isEmpty());
    }

    // The slash becomes %2F in the pushed route. Left as it is, it would split the code into two
    // path segments.
    void rowOpensTheDetailWithTheCodeEncoded()
    {
        auto *list = openList();
        for (auto *row : list->findChildren<qm::ui::AppListItem *>())
            if (row->titleText() == QLatin1String("Invalid hreflang codes"))
                row->accessiblePress();
        QTRY_VERIFY(!fx.opened.isEmpty());
        // The whole list is compared, so a second push would fail as well.
        QCOMPARE(fx.opened, QStringList{QStringLiteral("push /sites/5e1a00000001/issues/hreflang%2Finvalid")});
    }

    // Unknown severities only under "all", a missing count as 0, no issues at all.
    void oddGroups()
    {
        // "notice" is not one of the known severities, and this group also has no count. Only
        // "critical" has a total, though no group carries it.
        answerSite(siteWith(QJsonArray{QJsonObject{{"code", "odd"}, {"title", "Odd one"}, {"severity", "notice"}},
                                       QJsonObject{{"code", "w"}, {"title", "Warned"}, {"severity", "warning"}, {"count", 3}}},
                            QJsonObject{{"critical", 5}}));
        auto *list = openList();
        QCOMPARE(qmtest::rowTitles(list), (QStringList{"Odd one", "Warned"}));
        QCOMPARE(qmtest::badgeTexts(list), (QStringList{"0", "3"}));
        // The first dot belongs to the unknown severity, which gets the neutral tone.
        QCOMPARE(list->findChildren<qm::ui::SeverityDot *>().first()->tone(), qm::Tone::neutral);
        // A severity whose total is above 0 but that has no groups still says "none".
        QCOMPARE(segmentsOf(list)[1].count, std::optional<int>(5));
        list->setFilter(QStringLiteral("critical"));
        QCOMPARE(qmtest::rowTitles(list), QStringList{});
        QVERIFY(qmtest::showsText(list, QStringLiteral("No open issues")));
        // The first site script answers without limit, so it is cleared before another document is
        // set for the same path.
        fx.service.server->clearScripts();

        // Neither issues nor totals are in this reply. The open page has to follow the change by
        // itself, with "critical" still chosen.
        answerSite(QJsonObject{{"id", qmtest::kSite}, {"name", "Çağrı"}});
        // Waits for the count of "all" to become 0. value(0) gives an empty segment while no bar
        // is shown, so the wait simply goes on.
        QVERIFY(qmtest::spinUntil([&] { return segmentsOf(list).value(0).count == std::optional<int>(0); }, 5000));
        QCOMPARE(segmentsOf(list)[0].count, std::optional<int>(0));
        QVERIFY(qmtest::showsText(list, QStringLiteral("No open issues")));
    }

    // A choice of severity keeps the list and refills the rows in view: each shown row says
    // (on screen and to assistive technology) what a row built for its group would, and the
    // chosen severity is the one selected.
    void severityChoiceRefillsRows_data()
    {
        // The choices are made one after another on the same page, so each starts from the rows
        // the one before left.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<bool>("fromEnd"); // the page scrolled to its end first
        QTest::newRow("narrower") << QStringList{"warning", "critical"} << false;
        QTest::newRow("back to all") << QStringList{"info", "all"} << false;
        // The "notice" groups have to come in with "all" and go again with "critical".
        QTest::newRow("unknown severity only under all") << QStringList{"serious", "all", "critical"} << false;
        // Scrolled to the end of 70 groups, the page drops to 20 warnings, so the old scroll
        // position lies beyond the new content.
        QTest::newRow("from the end") << QStringList{"warning", "info", "all"} << true;
    }

    // Presses each choice through the accessibility tree, then compares every row in view with its
    // group: title, accessible name, position, pixels and the route it opens. A value left over
    // from the group the row held before shows up in one of these.
    void severityChoiceRefillsRows()
    {
        QFETCH(QStringList, choices);
        QFETCH(bool, fromEnd);
        // Severities in an uneven pattern, hints of one, two or no lines, so that a refilled
        // row shows another severity, count and height than the group it stood for.
        static const char *const kinds[] = {"critical", "warning", "info", "warning", "serious", "notice", "info"};
        QJsonArray groups;
        // Each block of seven groups uses every entry of kinds once, shifted by one from block to
        // block. Seventy groups thus hold 10 critical, 20 warning, 20 info, 10 serious and 10
        // notice. Group 8, for example, takes entry (24 + 1) % 7 = 4, "serious", with the count 1
        // + 104 % 97 = 8 and, as 8 % 3 is 2, the long hint.
        for (int i = 0; i < 70; ++i) {
            QJsonObject g{{"code", QStringLiteral("code_%1").arg(i)},
                          {"title", QStringLiteral("Group %1 of pages").arg(i)},
                          {"severity", kinds[(i * 3 + i / 7) % 7]},
                          {"count", 1 + (i * 13) % 97}};
            if (i % 3 == 1)
                g.insert("hint", QStringLiteral("Hint %1").arg(i));
            else if (i % 3 == 2)
                g.insert("hint",
                         QStringLiteral("A longer hint %1 that explains in two lines at most what the pages lack and how "
                                        "a writer adds it without changing anything else on them.")
                             .arg(i));
            groups.append(g);
        }
        // The totals match the groups made above. The 10 "notice" groups have none, as there is no
        // segment for them.
        const QJsonObject site = siteWith(groups, QJsonObject{{"critical", 10}, {"warning", 20}, {"info", 20}, {"serious", 10}});
        answerSite(site);
        auto *page = openList();
        QM_WAIT_OR_FAIL([&] { return page->list() && !page->list()->shownRows().isEmpty(); }, 5000);
        qm::ui::LazyList *list = page->list();
        if (fromEnd) {
            auto *bar = page->scrollArea()->verticalScrollBar();
            // The maximum is read again in each round, because laying out the rows near the end
            // can move it.
            for (int i = 0; i < 6; ++i) {
                bar->setValue(bar->maximum());
                qmtest::settle();
            }
        }
        // The tab nodes are looked up anew at each call, since a choice replaces them and older
        // pointers must not be used. Without a tab list the result is empty.
        const auto segments = [&] {
            QAccessibleInterface *tabs = accessibleOfRole(QAccessible::queryAccessibleInterface(page), QAccessible::PageTabList);
            QList<QAccessibleInterface *> out;
            for (int i = 0; tabs && i < tabs->childCount(); ++i)
                out << tabs->child(i);
            return out;
        };
        // The same order as the tabs, so a position in this list is also the position of the tab.
        const QStringList codes = QStringList{"all"} + qm::sites::severityCodes();

        for (const QString &choice : std::as_const(choices)) {
            // Taken before the press, to be compared with the rows shown afterwards.
            const QList<QWidget *> before = list->shownRows();
            // An unknown choice gives index -1, for which value() returns null, and the check
            // below then fails without a crash.
            QAccessibleInterface *tab = segments().value(int(codes.indexOf(choice)));
            QVERIFY(tab);
            tab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            // The tabs are built again for the choice, in a later turn.
            QTRY_VERIFY(page->filter() == choice && segments().size() == codes.size());
            QCOMPARE(page->filter(), choice);
            // The list object itself must survive the choice; a rebuilt one would lose its rows.
            QCOMPARE(page->list(), list);
            // The expected groups come from the same site document, filtered outside the page.
            // "warning" gives 20 here and "all" gives 70.
            const QList<QJsonObject> expected = qm::sites::filterIssues(site, choice);
            QCOMPARE(list->count(), int(expected.size()));

            const QList<QAccessibleInterface *> tabs = segments();
            QCOMPARE(tabs.size(), codes.size());
            // Covers every tab, so the choice left before must have lost its selection too.
            for (int i = 0; i < tabs.size(); ++i)
                QCOMPARE(bool(tabs[i]->state().selected), codes[i] == choice);

            const QList<QWidget *> rows = list->shownRows();
            QVERIFY(!rows.isEmpty());
            // The rows in view are the ones that stood there: refilled, not built anew.
            QVERIFY(std::any_of(rows.begin(), rows.end(), [&](QWidget *r) { return before.contains(r); }));
            QAccessibleInterface *listNode = QAccessible::queryAccessibleInterface(list);
            // Only the rows in view are on the accessibility tree, not all groups of the filter.
            QCOMPARE(listNode->childCount(), int(rows.size()));
            // k counts the rows in view and i the groups of the filter; the two differ once the
            // page is scrolled.
            for (int k = 0; k < rows.size(); ++k) {
                auto *row = qobject_cast<qm::sites::IssueGroupRow *>(rows[k]);
                QVERIFY(row && row->isVisibleTo(page->window()));
                const int i = list->indexOf(row);
                const qm::IssueGroup group(expected[i]);
                const QString where = QStringLiteral("%1, row %2").arg(choice).arg(i);
                QCOMPARE(row->titleText(), group.title());
                // A group without a hint is named by its title alone, with no trailing comma.
                const QString name = group.hint().isEmpty() ? group.title() : group.title() + QStringLiteral(", ") + group.hint();
                QCOMPARE(listNode->child(k)->text(QAccessible::Name), name);
                QCOMPARE(listNode->child(k)->role(), QAccessible::ListItem);
                // Hints change the height of a row, so a refilled row in its old place would
                // overlap its neighbour or leave a gap.
                QCOMPARE(row->geometry().top(), list->rowTop(i));
                // On screen: the same pixels as a row built for this group at this size.
                qm::sites::IssueGroupRow fresh(group, qmtest::kSite, page, list->parentWidget());
                // Text wraps by width, so the images can only be equal at the same size. The row
                // lives on the stack and leaves its parent when this round ends.
                fresh.resize(row->size());
                QVERIFY2(fresh.grab().toImage() == row->grab().toImage(), qPrintable(where));
                // The press shows that the row leads to its new group as well. The last entry is
                // read, since the pushes of earlier rows stay in the list.
                row->accessiblePress();
                QCOMPARE(fx.opened.value(fx.opened.size() - 1), QStringLiteral("push ") + qm::Routes::issue(qmtest::kSite, group.code()));
            }
        }
    }

    // A site that never loaded: the error box, without a retry button; the filter stays.
    void listLoadFailureHasNoRetry()
    {
        // The site id is unknown to the service, so the load fails and there is no earlier value
        // to show.
        auto *screen = fx.show(new IssueScreen(QStringLiteral("site_nope"), QStringLiteral("_all")));
        QVERIFY(qmtest::spinUntil([&] { return !screen->findChildren<qm::ui::ErrorBox *>().isEmpty(); }, 5000));
        QCOMPARE(screen->findChildren<qm::ui::ErrorBox *>().size(), 1);
        QVERIFY(!qmtest::buttonLabelled(screen, QStringLiteral("Try again")));
        QCOMPARE(segmentsOf(screen).size(), 5);
        // No count on "all" here, whereas a loaded site without issues has the count 0.
        QCOMPARE(segmentsOf(screen)[0].count, std::optional<int>());
    }

    // The slash is encoded in the issue and ignore paths, sent as is in the fix body and
    // put unencoded into the dashboard link.
    void codeWithASlashRoundTrips()
    {
        // Follows one code through reading, linking, fixing and ignoring on the same open page.
        // The order matters for the toasts and for the request counts taken in between.
        auto *page = openDetail(kSlash);
        QVERIFY(qmtest::waitForText(page, QStringLiteral("Affected URLs (9)")));
        QCOMPARE(
            fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/hreflang%2Finvalid?limit=100"), QStringLiteral("GET")).size(), 1);
        QCOMPARE(page->titleText()->shownText(), QStringLiteral("Invalid hreflang codes"));
        // The page is built again when the site comes; the view it replaced goes a turn later.
        const auto links = [&] {
            // Only visible links count, because those of the replaced view are still children for
            // a turn and would make two.
            QList<qm::ui::AppLink *> out;
            for (auto *l : page->findChildren<qm::ui::AppLink *>())
                if (l->isVisibleTo(page->window()))
                    out << l;
            return out;
        };
        QVERIFY(qmtest::spinUntil([&] { return links().size() == 1; }, 5000));
        QCOMPARE(links()[0]->url(), QStringLiteral("https://app.quillmor.example/audit?site=5e1a00000001&code=hreflang/invalid"));

        qmtest::wait(page->fix());
        auto fixes = fx.service.requests(QStringLiteral("sites/5e1a00000001/fixes"), QStringLiteral("POST"));
        QCOMPARE(fixes.size(), 1);
        // The whole body is compared: the code with its plain slash and nothing else.
        QCOMPARE(fixes[0].json(), (QJsonObject{{"issueCode", kSlash}}));
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Fix queued")});
        QVERIFY(!page->running());

        // The page has read the issue and the site already, so the reload is proved by counts that
        // grow past these.
        const auto issueReads = fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/hreflang%2Finvalid?limit=100")).size();
        const auto siteReads = fx.service.requests(QStringLiteral("sites/5e1a00000001"), QStringLiteral("GET")).size();
        qmtest::wait(page->ignore(QStringLiteral("accepted")));
        const auto ignores =
            fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/hreflang%2Finvalid/ignore"), QStringLiteral("POST"));
        QCOMPARE(ignores.size(), 1);
        // The list of addresses is sent empty, not left out.
        QCOMPARE(ignores[0].json(), (QJsonObject{{"urls", QJsonArray()}, {"reason", "accepted"}}));
        // Looks for the toast among others, since the one from the fix may still be there.
        QVERIFY(qmtest::toastTexts().contains(QStringLiteral("Issue ignored")));
        // The issue and the site load again.
        QVERIFY(qmtest::spinUntil(
            [&] {
                // Both reads must follow, and they may end after ignore() has, hence the wait.
                return fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/hreflang%2Finvalid?limit=100")).size() > issueReads
                    && fx.service.requests(QStringLiteral("sites/5e1a00000001"), QStringLiteral("GET")).size() > siteReads;
            },
            5000));
    }

    void failedIgnoreInvalidatesNothing()
    {
        auto *page = openDetail(QStringLiteral("large_images"));
        QVERIFY(qmtest::waitForText(page, QStringLiteral("Large images")));
        // Set after the page has loaded, and for the ignore path alone, so only the call under
        // test fails.
        fx.service.server->script(Script::answer(QStringLiteral("sites/5e1a00000001/issues/large_images/ignore"), 500,
                                                 QJsonObject{{"error", "error"}, {"message", "Could not ignore."}}));
        // Counts all requests so far. Exactly one more is allowed, the failed ignore itself; a
        // reload of the issue or the site would add to it.
        const auto reads = fx.service.server->log().size();
        qmtest::wait(page->ignore(QStringLiteral("false_positive")));
        QCOMPARE(qmtest::toastTexts(), QStringList{QStringLiteral("Could not ignore.")});
        // Leaves time for a reload to show up, as it would be sent after the call has returned.
        qmtest::expectNothingFor(150);
        QCOMPARE(fx.service.server->log().size(), reads + 1);
        // The page must leave its busy state after a failure too.
        QVERIFY(!page->running());
    }

    void reasonDialog_data()
    {
        // The label differs from the value that is sent: "Accepted risk" goes out as "accepted".
        QTest::addColumn<QString>("choice"); // a button label, or "" to dismiss
        QTest::addColumn<QString>("reason"); // "" when nothing is sent
        QTest::newRow("false positive") << "False positive"
                                        << "false_positive";
        QTest::newRow("accepted") << "Accepted risk"
                                  << "accepted";
        QTest::newRow("cancel") << "Cancel"
                                << "";
        QTest::newRow("dismissed") << ""
                                   << "";
    }

    // Goes from the button through the dialog to the request. Cancelling and dismissing are two
    // ways out, and neither may send anything.
    void reasonDialog()
    {
        QFETCH(QString, choice);
        QFETCH(QString, reason);
        auto *page = openDetail(QStringLiteral("thin_content"));
        QVERIFY(qmtest::waitForText(page, QStringLiteral("Thin content")));
        auto *ignoreAll = qmtest::buttonLabelled(page, QStringLiteral("Ignore everywhere"));
        QVERIFY(ignoreAll);
        ignoreAll->accessiblePress();
        qmtest::settle();
        // Searched from the root, as the dialog does not have to be a child of the page.
        auto *dialog = fx.root->findChild<qm::sites::IgnoreReasonDialog *>();
        QVERIFY(dialog);
        if (choice.isEmpty()) {
            dialog->dismiss();
        } else {
            auto *button = qmtest::buttonLabelled(dialog, choice);
            QVERIFY(button);
            button->accessiblePress();
        }
        // Comes before the requests are counted, so that one sent wrongly after a cancel would be
        // seen.
        qmtest::expectNothingFor(200);
        const auto posts = fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/thin_content/ignore"), QStringLiteral("POST"));
        if (reason.isEmpty()) {
            QCOMPARE(posts.size(), 0);
            return;
        }
        // The answer may take longer than the pause above, so the count is read again once the
        // page is idle. It has to be exactly one.
        QVERIFY(qmtest::spinUntil([&] { return !page->running(); }, 5000));
        QCOMPARE(fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/thin_content/ignore"), QStringLiteral("POST")).size(), 1);
        QCOMPARE(fx.service.requests(QStringLiteral("sites/5e1a00000001/issues/thin_content/ignore"))[0].json().value("reason").toString(),
                 reason);
    }

    void buttonsByRightAndRepository_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<bool>("needsRepo");
        // The first two rows differ in the repository: without one the automatic fix is missing
        // and a line says why.
        QTest::newRow("writer, repository") << qmtest::kEmail << "5e1a00000001"
                                            << "thin_content"
                                            << QStringList{"Fix on this computer", "Fix automatically", "Ignore everywhere"} << false;
        QTest::newRow("writer, no repository") << qmtest::kEmail << "5e1a00000002"
                                               << "redirect_chain" << QStringList{"Fix on this computer", "Ignore everywhere"} << true;
        // An account without the right to write gets no buttons, yet the line about the repository
        // still stands.
        QTest::newRow("viewer") << qmtest::kViewer << "5e1a0000000d"
                                << "duplicate_title" << QStringList{} << true;
    }

    void buttonsByRightAndRepository()
    {
        QFETCH(QString, account);
        QFETCH(QString, site);
        QFETCH(QString, code);
        QFETCH(QStringList, buttons);
        QFETCH(bool, needsRepo);
        // init() has signed in the writer already, so the session is reset before the row's
        // account takes its place.
        fx.reset();
        fx.signIn(account, account == qmtest::kViewer ? qmtest::kViewerPassword : qmtest::kPassword);
        auto *page = openDetail(code, site);
        // The buttons depend on the site as well as the issue, so both have to be there before
        // they are read.
        QVERIFY(qmtest::spinUntil(
            [&] {
                return qm::providers::appContainer->read(qm::providers::siteProvider(site)).hasValue()
                    && !page->findChildren<qm::ui::AppLink *>().isEmpty();
            },
            5000));
        QTRY_VERIFY(qm::providers::appContainer->read(qm::providers::siteProvider(site)).hasValue() && qmtest::animationsDone(page));
        // The buttons follow the right to write, which may come after the site.
        const auto shown = [&] {
            QStringList labels;
            for (auto *b : page->findChildren<qm::ui::AppButton *>())
                if (b->isVisibleTo(page))
                    labels << b->label();
            return labels;
        };
        // The full list is compared in order, and polled because the right to write arrives
        // separately.
        QTRY_COMPARE_WITH_TIMEOUT(shown(), buttons, 15000);
        QCOMPARE(qmtest::showsText(page, QStringLiteral("Automatic fixes need a linked GitHub repository.")), needsRepo);
        // The viewer has nothing to press. For the others, the fix on this computer only opens a
        // route that names the site and the code.
        if (!buttons.isEmpty()) {
            qmtest::buttonLabelled(page, QStringLiteral("Fix on this computer"))->accessiblePress();
            QTRY_VERIFY(!fx.opened.isEmpty() && fx.opened.last() == QStringLiteral("push ") + qm::Routes::fix(site, code));
            QCOMPARE(fx.opened.last(), QStringLiteral("push ") + qm::Routes::fix(site, code));
        }
    }

    // Until the site has loaded it counts as having no repository.
    void siteStillLoading()
    {
        // The delay must outlast the checks made while the site is missing. Only the site is held
        // back; the issue loads as usual.
        fx.service.server->script(Script::delayed(QStringLiteral("sites/5e1a00000001"), 800).onMethod(QStringLiteral("GET")));
        auto *page = openDetail(QStringLiteral("large_images"));
        QVERIFY(qmtest::waitForText(page, QStringLiteral("Large images")));
        QVERIFY(!qmtest::buttonLabelled(page, QStringLiteral("Fix automatically")));
        QVERIFY(qmtest::showsText(page, QStringLiteral("Automatic fixes need a linked GitHub repository.")));
        // Once the site is there the button has to appear without any action, and the line it
        // replaces has to go.
        QVERIFY(qmtest::spinUntil([&] { return qmtest::buttonLabelled(page, QStringLiteral("Fix automatically")) != nullptr; }, 5000));
        QVERIFY(!qmtest::showsText(page, QStringLiteral("Automatic fixes need a linked GitHub repository.")));
    }

    void urls_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("path");
        // Scheme and host are cut off, while the query stays with the path.
        QTest::newRow("path") << "https://cagriodeme.com.tr/blog/x?y=1"
                              << "/blog/x?y=1";
        QTest::newRow("host only") << "https://cagriodeme.com.tr"
                                   << "/";
        QTest::newRow("plain http") << "http://a.b/c"
                                    << "/c";
        // Only http and https addresses are shortened; others are shown whole.
        QTest::newRow("another scheme") << "ftp://a.b/c"
                                        << "ftp://a.b/c";
        // The scheme is compared with its case, so this address is left as it is.
        QTest::newRow("scheme in capitals") << "HTTPS://a.b/c"
                                            << "HTTPS://a.b/c";
        // An empty address gives "/", like one that has only a host.
        QTest::newRow("no url") << ""
                                << "/";
    }

    void urls()
    {
        QFETCH(QString, url);
        QFETCH(QString, path);
        QCOMPARE(qm::sites::urlPath(url), path);
    }

    // The reply has neither addresses nor a page count, and both must read as 0. The ignored
    // entries are empty objects, so the 2 can only come from their number.
    void issueWithoutUrls()
    {
        fx.service.server->script(Script::answer(
            QStringLiteral("sites/5e1a00000001/issues/thin_content?limit=100"), 200,
            QJsonObject{
                {"ok", true},
                {"data",
                 QJsonObject{{"title", "Thin content"}, {"severity", "info"}, {"ignored", QJsonArray{QJsonObject{}, QJsonObject{}}}}}}));
        auto *page = openDetail(QStringLiteral("thin_content"));
        QVERIFY(qmtest::waitForText(page, QStringLiteral("Affected URLs (0)")));
        QVERIFY(qmtest::showsText(page, QStringLiteral("—")));
        QVERIFY(qmtest::badgeTexts(page).contains(QStringLiteral("Pages: 0")));
        QVERIFY(qmtest::showsText(page, QStringLiteral("Ignored URLs: 2")));
    }
};

QM_TEST_MAIN(IssueScreensTest)
#include "issue_screens_test.moc"
