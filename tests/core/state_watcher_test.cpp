// A widget's Watcher: told now and on every change, and silent once the widget is gone.
#include "test_main.h"
#include "core/state/state.h"
#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace qm::state;

namespace {

class Title : public Notifier<QString> {
public:
    void set(const QString &t) { setState(t); }

protected:
    QString build(Ref &) override { return QStringLiteral("first"); }
};
const NotifierProvider<Title> titleProvider;
// Watching the title inside the build makes this cell rebuild when the title changes, so the
// Watcher below sees a derived value and not the source.
const Provider<QString> shoutProvider([](Ref &ref) { return ref.watch(titleProvider).value().toUpper(); }, {.autoDispose = true});

} // namespace

class StateWatcherTest : public QObject {
    Q_OBJECT

private slots:
    void endsWithItsWidget_data()
    {
        QTest::addColumn<bool>("deleteParent"); // else the watching widget itself
        QTest::newRow("widget deleted") << false;
        QTest::newRow("parent deleted") << true;
    }

    void endsWithItsWidget()
    {
        QFETCH(bool, deleteParent);
        Container c;
        auto *parent = new QWidget;
        auto *widget = new QWidget(parent);
        QStringList seen;
        // Not deleted here: it goes with its widget, which the QPointer below checks without
        // touching freed memory.
        auto *watcher = new Watcher(widget, c);
        watcher->watch(shoutProvider, [&seen](const AsyncValue<QString> &v) { seen << v.value(); });
        QCOMPARE(seen, QStringList{"FIRST"});
        c.notifier(titleProvider).set(QStringLiteral("second"));
        QCOMPARE(seen, (QStringList{"FIRST", "SECOND"}));

        QPointer<Watcher> alive(watcher);
        // Deleting the parent deletes the child widget too; deleting the child first takes it off
        // the parent's list, so the parent can still be deleted at the end.
        delete (deleteParent ? parent : widget);
        QVERIFY(alive.isNull());
        c.notifier(titleProvider).set(QStringLiteral("third"));
        // "third" reached the source cell after the watcher was gone, so the callback must not
        // have added a third entry.
        QCOMPARE(seen.size(), 2);
        // Nobody reads the derived cell any more.
        QTRY_VERIFY_WITH_TIMEOUT(!c.contains(shoutProvider), 2000);
        if (!deleteParent)
            delete parent;
    }
};

QM_TEST_MAIN(StateWatcherTest)
#include "state_watcher_test.moc"
