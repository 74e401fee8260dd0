// The lazy list at 10,000 rows of varying height: the rows shown are the data's rows in
// order, gapless and in view; the widgets alive stay bounded and the page's length steady
// while scrolling through all of them; the end of the page is the last row; filtering, the
// current row, taps, the scroll position across a refresh and the accessibility tree
// follow the data.
#include "test_main.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include "ui/primitives/app_badge.h"
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {

constexpr int kRows = 10000;

struct Item {
    QString title;
    QString subtitle;
};

QList<Item> makeData(int n)
{
    QList<Item> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Every fifth title wraps to two lines, every third row has a subtitle: three heights.
        QString title = QStringLiteral("Row %1").arg(i);
        if (i % 5 == 0)
            title += QStringLiteral(" with a title long enough to wrap onto a second line in a list of this width, "
                                    "and then some more words");
        out.append({title, i % 3 == 0 ? QStringLiteral("detail of %1").arg(i) : QString()});
    }
    return out;
}

struct Fixture {
    kittest::ThemedRoot root{AppThemeMode::dark, {900, 700}};
    AppScreen *screen = nullptr;
    LazyList *list = nullptr;
    QList<Item> data;
    int builds = 0;
    int rebinds = 0;
    int crossKind = 0; // rebinds of a row of another kind
    QList<int> taps;

    explicit Fixture(QList<Item> items, bool reuse = false, bool settle = true) : data(std::move(items))
    {
        list = new LazyList({.dividerIndent = 16, .estimatedRowHeight = 60}, rows(reuse));
        screen = new AppScreen({.title = Text("Rows")}, {list}, root.widget.get());
        screen->setGeometry(root.widget->rect());
        root.widget->show();
        // Where a navigation leaves the keyboard: on the page, not on a row.
        screen->setFocus(Qt::OtherFocusReason);
        if (settle)
            qmtest::settle();
    }

    LazyList::Rows rows(bool reuse)
    {
        LazyList::Rows r;
        r.count = int(data.size());
        r.build = [this](int i) {
            ++builds;
            AppListItem::Options o{.title = data[i].title,
                                   .subtitle = data[i].subtitle.isEmpty() ? std::nullopt : std::optional(Text(data[i].subtitle)),
                                   .trailing = new AppBadge(QString::number(i), Tone::neutral),
                                   .onTap = [this, i] { taps << i; }};
            return new AppListItem(o);
        };
        if (reuse) {
            // A stand-in for a row that can be refilled: a badge whose text is the index.
            r.build = [this](int i) {
                ++builds;
                return new AppBadge(data[i].title, Tone::neutral);
            };
            r.rebind = [this](QWidget *w, int i) {
                ++rebinds;
                crossKind += itemKind(w) != kindOf(i);
                static_cast<AppBadge *>(w)->setText(data[i].title);
                return true;
            };
        }
        return r;
    }

    // Two kinds of row: the long titles and the others.
    int kindOf(int i) const { return data[i].title.size() > 20 ? 1 : 0; }
    LazyList::Rows rowsOfKinds()
    {
        LazyList::Rows r = rows(true);
        r.kind = [this](int i) { return kindOf(i); };
        return r;
    }

    QScrollBar *bar() const { return screen->scrollArea()->verticalScrollBar(); }

    // The part of the page in view, in the list's coordinates.
    QRect view() const
    {
        QWidget *viewport = screen->scrollArea()->viewport();
        return QRect(list->mapFrom(viewport, QPoint(0, 0)), viewport->size());
    }
    QRect viewportInList() const { return view().intersected(list->rect()); }
    // The page below the list (its margin).
    int pageBelowList() const
    {
        QWidget *page = screen->scrollArea()->widget();
        return page->height() - list->mapTo(page, QPoint(0, list->height())).y();
    }

    // Every widget below the list, rows and their parts.
    int widgetsAlive() const { return int(list->findChildren<QWidget *>().size()); }
};

QString rowTitle(QWidget *w)
{
    if (auto *item = qobject_cast<AppListItem *>(w))
        return item->titleText();
    if (auto *badge = qobject_cast<AppBadge *>(w))
        return badge->shownText();
    return {};
}

// The rows shown are consecutive data rows, each with its data, stacked without gaps or
// overlaps (one divider pixel apart) and covering the part of the list in view.
void checkShown(const Fixture &f, const QList<Item> &data)
{
    const QList<QWidget *> shown = f.list->shownRows();
    QVERIFY(!shown.isEmpty());
    int expected = f.list->indexOf(shown.first());
    int bottom = -1;
    for (QWidget *w : shown) {
        const int i = f.list->indexOf(w);
        QCOMPARE(i, expected++);
        QCOMPARE(rowTitle(w), data[i].title);
        QVERIFY(w->isVisible());
        if (bottom >= 0)
            QCOMPARE(w->geometry().top(), bottom + 2);
        bottom = w->geometry().bottom();
        if (w->hasHeightForWidth())
            QCOMPARE(w->height(), w->heightForWidth(w->width()));
    }
    const QRect view = f.viewportInList();
    QVERIFY2(shown.first()->geometry().top() <= view.top(), qPrintable(QString::number(shown.first()->geometry().top())));
    QVERIFY(shown.last()->geometry().bottom() >= view.bottom());
}

// Rows that exist wholly below the part of the list in view.
int rowsBelowTheView(const Fixture &f)
{
    int n = 0;
    for (QWidget *w : f.list->shownRows())
        n += w->geometry().top() > f.viewportInList().bottom() ? 1 : 0;
    return n;
}

struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        shows += e->type() == QEvent::Show;
        return false;
    }
};

} // namespace

class LazyListTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QAccessible::setActive(true); }

    // The first frame builds the rows it shows; the rows ahead of the view, there for
    // scrolling, come once it has been painted.
    void rowsAheadComeAfterTheFirstFrame()
    {
        Fixture f(makeData(200), false, false);
        checkShown(f, f.data);
        QCOMPARE(rowsBelowTheView(f), 0);
        qmtest::settle();
        QVERIFY(rowsBelowTheView(f) > 0);
        checkShown(f, f.data);
    }

    void scrollsThroughAllRowsWithBoundedWidgets()
    {
        Fixture f(makeData(kRows));
        QCOMPARE(f.list->count(), kRows);
        checkShown(f, f.data);
        QCOMPARE(f.list->indexOf(f.list->shownRows().first()), 0);
        const int firstScreen = f.widgetsAlive();
        // 700 px of view plus its margins, rows of 50 px at least, three widgets a row at most.
        const int bound = 3 * (700 + 2 * 350) / 48;
        QVERIFY2(firstScreen <= bound, qPrintable(QString::number(firstScreen)));

        int steps = 0;
        int seenLast = -1;
        int peak = 0;
        int length = f.list->height();
        double movedPerRow = 0;
        while (f.bar()->value() < f.bar()->maximum() && steps < 20000) {
            const int lastBefore = f.list->indexOf(f.list->shownRows().last());
            f.bar()->setValue(f.bar()->value() + 600);
            qmtest::settle();
            ++steps;
            peak = std::max(peak, f.widgetsAlive());
            QVERIFY2(f.widgetsAlive() <= bound, qPrintable(QString::number(f.widgetsAlive())));
            checkShown(f, f.data);
            const int last = f.list->indexOf(f.list->shownRows().last());
            seenLast = std::max(seenLast, last);
            // The page's length (the scroll bar's range) moves by a few pixels for each row
            // measured in the step, not by one for each of the thousands not seen yet.
            const double moved = std::abs(f.list->height() - length) / double(std::max(1, last - lastBefore));
            movedPerRow = std::max(movedPerRow, moved);
            QVERIFY2(moved <= 6,
                     qPrintable(QStringLiteral("step %1: %2 -> %3 px, rows %4 to %5")
                                    .arg(steps)
                                    .arg(length)
                                    .arg(f.list->height())
                                    .arg(lastBefore)
                                    .arg(last)));
            length = f.list->height();
        }
        QVERIFY(steps > 100);
        QCOMPARE(seenLast, kRows - 1);
        // At the end the last row ends the list: the heights add up.
        QWidget *last = f.list->shownRows().last();
        QCOMPARE(last->geometry().bottom(), f.list->height() - 1);
        QCOMPARE(f.list->heightForWidth(f.list->width()), f.list->height());
        qInfo() << "steps" << steps << "widgets at most" << peak << "rows built" << f.builds << "length moved by at most" << movedPerRow
                << "px a row";
    }

    void endOfThePageIsTheLastRow_data()
    {
        QTest::addColumn<bool>("drag");
        QTest::newRow("End key") << false;
        QTest::newRow("scroll bar dragged to the bottom") << true;
    }

    // Straight from the top, past thousands of rows not measured yet.
    void endOfThePageIsTheLastRow()
    {
        QFETCH(bool, drag);
        Fixture f(makeData(kRows));
        if (drag) {
            f.bar()->setSliderDown(true);
            f.bar()->setSliderPosition(f.bar()->maximum());
            f.bar()->setSliderDown(false);
        } else {
            f.list->setCurrentIndex(0);
            qmtest::settle();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        }
        qmtest::settle();
        QCOMPARE(f.list->currentIndex(), drag ? -1 : kRows - 1);
        QWidget *last = f.list->rowWidget(kRows - 1);
        QVERIFY(last);
        checkShown(f, f.data);
        QCOMPARE(last->geometry().bottom(), f.list->height() - 1);
        QCOMPARE(f.list->height(), f.list->heightForWidth(f.list->width()));
        // At the view's bottom edge: below it only the page's margin under the list.
        const int belowRow = f.view().bottom() - last->geometry().bottom();
        QVERIFY2(belowRow >= 0 && belowRow <= f.pageBelowList(), qPrintable(QString::number(belowRow)));
        if (drag)
            QCOMPARE(f.bar()->value(), f.bar()->maximum());
    }

    void reusesRowsWhileScrolling()
    {
        Fixture f(makeData(kRows), true);
        const int firstBuilds = f.builds;
        for (int s = 0; s < 200; ++s) {
            f.bar()->setValue(f.bar()->value() + 400);
            qmtest::settle();
        }
        checkShown(f, f.data);
        QVERIFY(f.rebinds > 1000);
        // A few more for the margin's rounding, never one per row passed.
        QVERIFY2(f.builds <= firstBuilds + 20, qPrintable(QStringLiteral("%1 after %2").arg(f.builds).arg(firstBuilds)));
        QVERIFY(f.list->widgetCount() <= firstBuilds + 20);
    }

    // A filter refills the rows in view where they stand: none is hidden and shown again
    // (each show asks the display for the pointer), and a row goes to an entry of its own
    // kind wherever one of that kind is kept.
    void filterRefillsRowsOfTheirKind()
    {
        Fixture f(makeData(kRows), true);
        f.list->setRows(f.rowsOfKinds());
        qmtest::settle();
        QHash<int, int> have;
        QList<QWidget *> alive = f.list->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *w : alive)
            ++have[itemKind(w)];
        ShowCounter counter;
        for (QWidget *w : alive)
            w->installEventFilter(&counter);

        QList<Item> kept;
        for (const Item &item : std::as_const(f.data))
            if (item.title.contains(QLatin1String("7")))
                kept << item;
        f.data = kept;
        const int builds = f.builds;
        f.crossKind = 0;
        f.list->setRows(f.rowsOfKinds());
        qmtest::settle();
        checkShown(f, kept);
        QCOMPARE(f.builds, builds);
        QCOMPARE(counter.shows, 0);
        QHash<int, int> need;
        for (QWidget *w : f.list->shownRows()) {
            QCOMPARE(itemKind(w), f.kindOf(f.list->indexOf(w)));
            ++need[itemKind(w)];
        }
        QVERIFY(need.value(1) > 0 && need.value(0) > 0);
        int missing = 0;
        for (auto it = need.cbegin(); it != need.cend(); ++it)
            missing += std::max(0, it.value() - have.value(it.key()));
        QVERIFY2(f.crossKind <= missing, qPrintable(QStringLiteral("%1 > %2").arg(f.crossKind).arg(missing)));
    }

    void filtersTheData()
    {
        Fixture f(makeData(kRows));
        f.bar()->setValue(f.bar()->maximum() / 2);
        qmtest::settle();
        QList<Item> kept;
        for (const Item &item : std::as_const(f.data))
            if (item.title.contains(QLatin1String("7")))
                kept << item;
        f.data = kept;
        f.list->setRows(f.rows(false));
        qmtest::settle();
        QCOMPARE(f.list->count(), int(kept.size()));
        checkShown(f, kept);
        f.bar()->setValue(0);
        qmtest::settle();
        checkShown(f, kept);
        QCOMPARE(rowTitle(f.list->shownRows().first()), QStringLiteral("Row 7"));
        // A filter that keeps nothing leaves no row.
        f.data.clear();
        f.list->setRows(f.rows(false));
        qmtest::settle();
        QVERIFY(f.list->shownRows().isEmpty());
        QCOMPARE(f.list->height(), 0);
    }

    void currentRowAndTapsFollowTheData()
    {
        Fixture f(makeData(kRows));
        f.list->setCurrentIndex(7345);
        qmtest::settle();
        QWidget *row = f.list->rowWidget(7345);
        QVERIFY(row);
        QVERIFY(row->hasFocus());
        QVERIFY(f.viewportInList().contains(row->geometry()));
        QCOMPARE(rowTitle(row), f.data[7345].title);

        QTest::keyClick(row, Qt::Key_Down);
        qmtest::settle();
        QCOMPARE(f.list->currentIndex(), 7346);
        QVERIFY(f.list->rowWidget(7346)->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.taps, QList<int>{7346});

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        qmtest::settle();
        QCOMPARE(f.list->currentIndex(), kRows - 1);
        QVERIFY(f.viewportInList().contains(f.list->rowWidget(kRows - 1)->geometry()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        qmtest::settle();
        QCOMPARE(f.list->currentIndex(), 0);
        QVERIFY(f.viewportInList().contains(f.list->rowWidget(0)->geometry()));

        // A click on a shown row acts on that row's data.
        f.bar()->setValue(f.bar()->maximum() / 3);
        qmtest::settle();
        QWidget *mid = f.list->shownRows().at(f.list->shownRows().size() / 2);
        const int index = f.list->indexOf(mid);
        QTest::mouseClick(mid, Qt::LeftButton, {}, QPoint(40, mid->height() / 2));
        QCOMPARE(f.taps.last(), index);
    }

    void keepsScrollPositionAcrossRefresh()
    {
        Fixture f(makeData(kRows));
        f.bar()->setValue(f.bar()->maximum() / 2);
        qmtest::settle();
        const int value = f.bar()->value();
        QWidget *top = nullptr;
        for (QWidget *w : f.list->shownRows())
            if (w->geometry().bottom() >= f.viewportInList().top()) {
                top = w;
                break;
            }
        const int topIndex = f.list->indexOf(top);
        const int topY = top->geometry().top() - f.viewportInList().top();
        // The same data again, as a reload brings it.
        f.list->setRows(f.rows(false));
        qmtest::settle();
        QCOMPARE(f.bar()->value(), value);
        QWidget *again = f.list->rowWidget(topIndex);
        QVERIFY(again);
        QCOMPARE(again->geometry().top() - f.viewportInList().top(), topY);
        checkShown(f, f.data);
    }

    void exposesShownRowsToAccessibility()
    {
        Fixture f(makeData(kRows));
        f.bar()->setValue(f.bar()->maximum() / 4);
        qmtest::settle();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(f.list);
        QVERIFY(iface);
        QCOMPARE(iface->role(), QAccessible::List);
        const QList<QWidget *> shown = f.list->shownRows();
        QCOMPARE(iface->childCount(), int(shown.size()));
        for (int c = 0; c < iface->childCount(); ++c) {
            QAccessibleInterface *child = iface->child(c);
            QVERIFY(child);
            QCOMPARE(child->role(), QAccessible::ListItem);
            const int i = f.list->indexOf(shown[c]);
            QVERIFY(child->text(QAccessible::Name).startsWith(f.data[i].title));
            QCOMPARE(iface->indexOfChild(child), c);
        }
    }
};

QM_TEST_MAIN(LazyListTest)
#include "lazy_list_test.moc"
