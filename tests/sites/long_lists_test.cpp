// The issue list and the tracked keywords with 10,000 rows from the stand-in: the rows on
// screen are the data's rows in the screen's order, filtering and the search narrow the
// data, a tap opens the row's own item, and scrolling through all rows keeps the widgets
// alive bounded by the rows in view.
#include "test_main.h"
#include "app/routes.h"
#include "core/api/models.h"
#include "features/shared/screen_actions.h"
#include "features/sites/issue_list.h"
#include "features/sites/issue_screen.h"
#include "features/sites/keyword_row_view.h"
#include "features/sites/keyword_rows.h"
#include "features/sites/keywords_screen.h"
#include "sites_test_helpers.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/icon_button.h"
#include "ui/text_controller.h"
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>

using qm::standin::Script;

namespace {

constexpr int kRows = 10000;
const char *const kSeverities[] = {"critical", "serious", "warning", "info"};

QJsonArray issueGroups()
{
    QJsonArray out;
    for (int i = 0; i < kRows; ++i) {
        // Hints of one or two lines: rows of two heights.
        QString hint = QStringLiteral("hint %1").arg(i);
        if (i % 3 == 0)
            hint += QStringLiteral(" that goes on long enough to need a second line of caption text in a row of this width, "
                                   "and on and on beyond it for a while");
        out.append(QJsonObject{{"code", QStringLiteral("code_%1").arg(i)},
                               {"title", QStringLiteral("Issue %1").arg(i)},
                               {"hint", hint},
                               {"severity", kSeverities[i % 4]},
                               {"count", i}});
    }
    return out;
}

QJsonArray keywords()
{
    QJsonArray out;
    for (int i = 0; i < kRows; ++i) {
        QJsonObject k{{"id", QStringLiteral("kw%1").arg(i)}, {"keyword", QStringLiteral("term %1").arg(i)}};
        if (i % 7 != 0)
            k.insert("position", 1 + (i * 37) % 150);
        if (i % 2 == 0)
            k.insert("volume", i);
        if (i % 5 == 0)
            k.insert("aiOverview", true);
        out.append(k);
    }
    return out;
}

QScrollBar *barOf(qm::ui::AppScreen *screen) { return screen->scrollArea()->verticalScrollBar(); }

// The shown rows that the viewport shows at least in part, top to bottom.
QList<QWidget *> rowsInView(qm::ui::AppScreen *screen, qm::ui::LazyList *list)
{
    QWidget *viewport = screen->scrollArea()->viewport();
    const QRect view(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    QList<QWidget *> out;
    for (QWidget *row : list->shownRows())
        if (row->geometry().intersects(view))
            out << row;
    return out;
}

void settleAll()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Rows hidden and then shown again: a row refilled where it stands is neither.
struct HiddenThenShown : QObject {
    QSet<QObject *> hidden;
    int reshown = 0;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            hidden.insert(o);
        else if (e->type() == QEvent::Show && hidden.contains(o))
            ++reshown;
        return false;
    }
};

} // namespace

class LongListsTest : public QObject {
    Q_OBJECT

    qmtest::ScreenFixture fx;

    // The keywords screen on `doc` from the stand-in, once its first rows are in view.
    qm::KeywordsScreen *openKeywords(const QJsonObject &doc)
    {
        fx.service.server->script(
            Script::answer(QStringLiteral("sites/") + qmtest::kSite + QStringLiteral("/keywords"), 200, qmtest::envelope(doc))
                .onMethod(QStringLiteral("GET"))
                .repeat(0));
        qmtest::wait(qm::screens::refreshCell(qm::providers::keywordsProvider(qmtest::kSite)));
        auto *screen = fx.show(new qm::KeywordsScreen(qmtest::kSite));
        const bool shown = qmtest::spinUntil([&] { return screen->list() && !rowsInView(screen, screen->list()).isEmpty(); }, 10000);
        return shown ? screen : nullptr;
    }

    template <class Check>
    void scrollThrough(qm::ui::AppScreen *screen, qm::ui::LazyList *list, int bound, Check check)
    {
        QScrollBar *bar = barOf(screen);
        // The page takes the list's full length once its layout has run.
        QVERIFY(qmtest::spinUntil([&] { return bar->maximum() > list->count(); }, 5000));
        int steps = 0;
        while (bar->value() < bar->maximum() && steps < 5000) {
            bar->setValue(bar->value() + screen->scrollArea()->viewport()->height());
            settleAll();
            ++steps;
            const int alive = int(screen->findChildren<QWidget *>().size());
            QVERIFY2(alive <= bound, qPrintable(QStringLiteral("%1 widgets at step %2").arg(alive).arg(steps)));
            check();
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(list->indexOf(list->shownRows().last()), list->count() - 1);
    }

private Q_SLOTS:
    void initTestCase() { fx.start(); }

    void init()
    {
        fx.reset();
        fx.signIn(qmtest::kEmail, qmtest::kPassword);
    }

    void issues()
    {
        const QJsonArray groups = issueGroups();
        const QJsonObject site{{"id", qmtest::kSite},
                               {"name", "Çağrı"},
                               {"domain", "cagriodeme.com.tr"},
                               {"issues", groups},
                               {"issueTotals", QJsonObject{{"critical", 2500}}}};
        fx.service.server->script(Script::answer(QStringLiteral("sites/") + qmtest::kSite, 200, qmtest::envelope(site))
                                      .onMethod(QStringLiteral("GET"))
                                      .repeat(0));
        qmtest::wait(qm::screens::refreshCell(qm::providers::siteProvider(qmtest::kSite)));
        auto *screen = fx.show(new qm::IssueScreen(qmtest::kSite, QStringLiteral("_all")));
        auto *page = qobject_cast<qm::sites::IssueList *>(screen->page());
        QVERIFY(page);
        QVERIFY(qmtest::spinUntil([&] { return page->list() && !rowsInView(page, page->list()).isEmpty(); }, 10000));
        qm::ui::LazyList *list = page->list();
        QCOMPARE(list->count(), kRows);
        const int firstScreen = int(page->findChildren<QWidget *>().size());
        QVERIFY2(firstScreen < 400, qPrintable(QString::number(firstScreen)));

        // What is in view is the data in its order, wherever the page stands.
        const auto checkAll = [&] {
            const QList<QWidget *> seen = rowsInView(page, list);
            QVERIFY(!seen.isEmpty());
            int expected = list->indexOf(seen.first());
            for (QWidget *w : seen) {
                const int i = list->indexOf(w);
                QCOMPARE(i, expected++);
                QCOMPARE(static_cast<qm::ui::AppListItem *>(w)->titleText(), groups[i].toObject().value("title").toString());
            }
        };
        checkAll();
        scrollThrough(page, list, firstScreen + 60, checkAll);

        // The filter narrows the data: every fourth group, in order.
        page->setFilter(QStringLiteral("critical"));
        settleAll();
        barOf(page)->setValue(0);
        settleAll();
        QCOMPARE(page->list(), list);
        QCOMPARE(list->count(), kRows / 4);
        const QList<QJsonObject> critical = qm::sites::filterIssues(site, QStringLiteral("critical"));
        for (QWidget *w : rowsInView(page, list))
            QCOMPARE(static_cast<qm::ui::AppListItem *>(w)->titleText(), critical[list->indexOf(w)].value("title").toString());
        scrollThrough(page, list, firstScreen + 60, [&] {
            for (QWidget *w : rowsInView(page, list))
                QCOMPARE(static_cast<qm::ui::AppListItem *>(w)->titleText(), critical[list->indexOf(w)].value("title").toString());
        });

        // A tap opens the tapped row's issue, far down the list too.
        list->setCurrentIndex(2000);
        settleAll();
        auto *row = static_cast<qm::ui::AppListItem *>(list->rowWidget(2000));
        QVERIFY(row && rowsInView(page, list).contains(row));
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(60, row->height() / 2));
        QCOMPARE(fx.opened,
                 QStringList{QStringLiteral("push ") + qm::Routes::issue(qmtest::kSite, critical[2000].value("code").toString())});
    }

    void keywords()
    {
        const QJsonObject doc{{"avgPosition", 40}, {"keywords", ::keywords()}};
        auto *screen = openKeywords(doc);
        QVERIFY(screen);
        qm::ui::LazyList *list = screen->list();
        const QList<qm::KeywordRow> all = qm::KeywordsResult(doc).keywords();
        QList<qm::KeywordRow> shown = qm::keyword_rows::visibleRows(all, QString());
        QCOMPARE(list->count(), kRows);
        const int firstScreen = int(screen->findChildren<QWidget *>().size());
        QVERIFY2(firstScreen < 1200, qPrintable(QString::number(firstScreen)));

        const auto keywordOf = [](QWidget *row) {
            const auto taps = row->findChildren<qm::ui::Tappable *>();
            return taps.isEmpty() ? QString() : taps.first()->accessibleText();
        };
        const auto check = [&] {
            const QList<QWidget *> seen = rowsInView(screen, list);
            QVERIFY(!seen.isEmpty());
            for (QWidget *w : seen)
                QCOMPARE(keywordOf(w), shown[list->indexOf(w)].keyword());
        };
        check();
        // The first screen holds the rows below the tiles and search field only; later ones
        // hold a whole view plus the margins and the rows kept for refilling.
        const int bound = 3 * firstScreen;
        scrollThrough(screen, list, bound, check);
        if (QTest::currentTestFailed())
            return;

        // One keystroke narrows the data (every row holding "term 12"), the list stays and
        // what is in view is the narrowed data, from where the page stood and from its top.
        screen->search()->setText(QStringLiteral("TERM 12"));
        settleAll();
        shown = qm::keyword_rows::visibleRows(all, QStringLiteral("term 12"));
        QCOMPARE(screen->list(), list);
        QCOMPARE(list->count(), int(shown.size()));
        QVERIFY(shown.size() > 50);
        check();
        barOf(screen)->setValue(0);
        settleAll();
        check();
        scrollThrough(screen, list, bound, check);
    }

    // A keystroke and clearing it again refill the rows in view where they stand (each
    // show asks the display where the pointer is), whatever parts the new keywords have:
    // every row then looks as a row built for its keyword.
    void keystrokeRefillsRowsInPlace()
    {
        const QJsonObject doc{{"avgPosition", 40}, {"keywords", ::keywords()}};
        auto *screen = openKeywords(doc);
        QVERIFY(screen);
        qm::ui::LazyList *list = screen->list();
        const QList<qm::KeywordRow> all = qm::KeywordsResult(doc).keywords();
        for (const QString &query : {QStringLiteral("term 5"), QString(), QStringLiteral("term 12"), QStringLiteral("term 1")}) {
            HiddenThenShown watch;
            for (QWidget *row : list->shownRows())
                row->installEventFilter(&watch);
            screen->search()->setText(query);
            settleAll();
            QCOMPARE(watch.reshown, 0);
            const QList<qm::KeywordRow> shown = qm::keyword_rows::visibleRows(all, query);
            for (QWidget *row : rowsInView(screen, list)) {
                const qm::KeywordRow &data = shown[list->indexOf(row)];
                const bool canDelete = !row->findChildren<qm::ui::IconButton *>().isEmpty();
                auto *fresh = new qm::sites::KeywordRowView({qmtest::kSite, data, canDelete, {}}, list);
                fresh->setGeometry(row->geometry().translated(0, list->height()));
                fresh->show();
                QVERIFY2(fresh->grab().toImage() == row->grab().toImage(), qPrintable(query + QLatin1Char('/') + data.keyword()));
                delete fresh;
            }
        }
    }
};

QM_TEST_MAIN(LongListsTest)
#include "long_lists_test.moc"
