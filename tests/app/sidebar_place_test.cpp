// The desktop sidebar keeps its place at the smallest window: its scroll position across
// navigations (each shell has a frame of its own), the selected entry in view, and under a
// click's point the entry that was there.
#include "test_main.h"
#include "app/desktop_frame.h"
#include "app/side_parts.h"
#include "app_fixture.h"
#include "core/api/providers.h"
#include "core/auth/store.h"
#include <QAccessible>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWindow>

using namespace qm;

namespace {

// The sidebar on screen.
DesktopFrame *shownFrame(const apptest::Shown &s)
{
    for (auto *frame : s.window->findChildren<DesktopFrame *>())
        if (frame->isVisible())
            return frame;
    return nullptr;
}

SideItem *entryNamed(DesktopFrame *frame, const QString &name)
{
    if (!frame)
        return nullptr;
    for (SideItem *item : frame->items())
        if (item->entry().name == name && item->isVisible())
            return item;
    return nullptr;
}

// The sidebar entry a click at `point` of the window lands on.
SideItem *entryAt(const apptest::Shown &s, QPoint point)
{
    for (QWidget *w = s.window->childAt(point); w; w = w->parentWidget())
        if (auto *item = qobject_cast<SideItem *>(w))
            return item;
    return nullptr;
}

// Wholly inside the visible part of the sidebar's list.
bool inView(DesktopFrame *frame, SideItem *item)
{
    QWidget *viewport = frame->listArea()->viewport();
    const QRect r(item->mapTo(viewport, QPoint()), item->size());
    return viewport->rect().contains(r);
}

// The list laid out at its full length: the scroll range is the list's.
bool laidOut(DesktopFrame *frame)
{
    QWidget *list = frame ? frame->listArea()->widget() : nullptr;
    return list && list->layout() && list->height() >= list->layout()->totalMinimumSize().height();
}

QString entryNameAt(const apptest::Shown &s, QPoint point)
{
    SideItem *item = entryAt(s, point);
    return item ? item->entry().name : QString();
}

} // namespace

class SidebarPlaceTest : public QObject {
    Q_OBJECT
    apptest::AppFixture f;

    static bool listedInFull()
    {
        const auto settled = [](const auto &v) { return v.hasValue() && !v.isLoading(); };
        return settled(providers::appContainer->read(providers::meProvider))
            && settled(providers::appContainer->read(providers::sitesProvider))
            && settled(providers::appContainer->read(store::canWriteProvider));
    }

private Q_SLOTS:
    void initTestCase() { f.startAll(); }
    void init() { f.resetWindow(); }

    // Scrolled by the user (to the end, or part of the way), then Reports and Members
    // clicked where they stand: the list stays where it was, the opened entry selected and
    // under the pointer.
    void placeHoldsAcrossNavigation_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("toEnd"); // else 40 px short of the end
        QTest::newRow("from the overview, scrolled to the end") << QStringLiteral("/") << true;
        QTest::newRow("from the overview, scrolled part way") << QStringLiteral("/") << false;
    }

    void placeHoldsAcrossNavigation()
    {
        QFETCH(QString, start);
        QFETCH(bool, toEnd);
        apptest::Shown s({980, 640});
        f.signInDemo();
        s.router()->go(start);
        // Listed in full: the user, the sites and the right to write are in.
        QTRY_VERIFY_WITH_TIMEOUT(listedInFull() && entryNamed(shownFrame(s), QStringLiteral("addSite")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(shownFrame(s)), 5000);
        QCOMPARE(s.window->size(), QSize(980, 640));
        QWindow *window = s.window->windowHandle();
        QVERIFY(window);

        DesktopFrame *frame = shownFrame(s);
        QScrollBar *bar = frame->listArea()->verticalScrollBar();
        QTRY_VERIFY2(bar->maximum() > 0, "the sidebar scrolls at 980 x 640");
        if (toEnd) {
            bar->triggerAction(QAbstractSlider::SliderToMaximum);
        } else {
            bar->setSliderPosition(bar->maximum() - 40);
            bar->triggerAction(QAbstractSlider::SliderMove);
        }
        const int place = bar->value();
        QVERIFY(place > 0);

        for (const QString &name : {QStringLiteral("reports"), QStringLiteral("members")}) {
            SideItem *item = entryNamed(frame, name);
            QVERIFY2(item && inView(frame, item), qPrintable(name));
            const QPoint point = item->mapTo(s.window.get(), item->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, {}, point);
            QTRY_COMPARE_WITH_TIMEOUT(s.router()->location(), QLatin1Char('/') + name, 5000);
            // The frame on screen may be another one: it stands at the same place once it
            // has settled, with the opened entry selected where it was clicked.
            QTRY_VERIFY_WITH_TIMEOUT(entryNamed(shownFrame(s), name) && entryNamed(shownFrame(s), name)->entry().selected, 5000);
            frame = shownFrame(s);
            bar = frame->listArea()->verticalScrollBar();
            QTRY_COMPARE_WITH_TIMEOUT(bar->value(), place, 5000);
            QTRY_COMPARE_WITH_TIMEOUT(entryNameAt(s, point), name, 5000);
            qmtest::settle();
            QVERIFY2(inView(frame, entryNamed(frame, name)), qPrintable(name));
            QCOMPARE(entryNameAt(s, point), name);
            QCOMPARE(bar->value(), place);
        }
    }

    // A page opened while its entry is scrolled out of sight (a link, a key) brings the
    // entry into view.
    void selectedEntryComesIntoView()
    {
        apptest::Shown s({980, 640});
        f.signInDemo();
        s.router()->go(QStringLiteral("/"));
        QTRY_VERIFY_WITH_TIMEOUT(listedInFull() && entryNamed(shownFrame(s), QStringLiteral("addSite")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(laidOut(shownFrame(s)), 5000);
        DesktopFrame *frame = shownFrame(s);
        QScrollBar *bar = frame->listArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!inView(frame, entryNamed(frame, QStringLiteral("settings"))));

        s.router()->push(QStringLiteral("/settings"));
        QTRY_VERIFY_WITH_TIMEOUT(entryNamed(shownFrame(s), QStringLiteral("settings"))
                                     && entryNamed(shownFrame(s), QStringLiteral("settings"))->entry().selected,
                                 5000);
        frame = shownFrame(s);
        QTRY_VERIFY_WITH_TIMEOUT(inView(frame, entryNamed(frame, QStringLiteral("settings"))), 5000);
        qmtest::settle();
        QVERIFY(inView(frame, entryNamed(frame, QStringLiteral("settings"))));
    }

    // Moving within a site keeps the entries that stay: the same widgets, the selection
    // moved on them, as the accessibility tree tells it.
    void entriesThatStayKeepTheirWidgets()
    {
        apptest::Shown s({1360, 860});
        f.signInDemo();
        const QString site = QStringLiteral("/sites/5e1a00000001");
        s.router()->go(site);
        QTRY_VERIFY_WITH_TIMEOUT(listedInFull() && entryNamed(shownFrame(s), QStringLiteral("section:keywords")), 10000);
        DesktopFrame *frame = shownFrame(s);
        const QPointer<SideItem> overview = entryNamed(frame, QStringLiteral("overview"));
        const QPointer<SideItem> siteEntry = entryNamed(frame, QStringLiteral("site:5e1a00000001"));
        const QPointer<SideItem> keywords = entryNamed(frame, QStringLiteral("section:keywords"));
        QVERIFY(overview && siteEntry && keywords);
        QVERIFY(siteEntry->entry().selected && !keywords->entry().selected);

        s.router()->push(site + QStringLiteral("/keywords"));
        QTRY_VERIFY_WITH_TIMEOUT(keywords && keywords->entry().selected, 5000);
        QCOMPARE(shownFrame(s), frame);
        QCOMPARE(entryNamed(frame, QStringLiteral("overview")), overview.data());
        QCOMPARE(entryNamed(frame, QStringLiteral("site:5e1a00000001")), siteEntry.data());
        QVERIFY(!siteEntry->entry().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(keywords)->state().checked);
        QVERIFY(!QAccessible::queryAccessibleInterface(siteEntry)->state().checked);
        // Back again: the selection returns to the same widgets.
        s.router()->pop();
        QTRY_VERIFY_WITH_TIMEOUT(siteEntry && siteEntry->entry().selected, 5000);
        QVERIFY(keywords && !keywords->entry().selected);
        QVERIFY(QAccessible::queryAccessibleInterface(siteEntry)->state().checked);
    }
};

QM_TEST_MAIN(SidebarPlaceTest)
#include "sidebar_place_test.moc"
