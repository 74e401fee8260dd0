// Toasts, runAction, the confirmation dialog and the sheet.
#include "test_main.h"
#include "core/api/api_error.h"
#include "core/i18n.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_text.h"
#include <QGridLayout>
#include <QPushButton>
#include <QSet>
#include <QtTest>
#include <stdexcept>

using namespace qm;
using namespace qm::ui;

namespace {

QCoro::Task<> succeed() { co_return; }
QCoro::Task<int> succeedWithValue() { co_return 42; }
// The unreachable co_return is what makes this function a coroutine. The exception is therefore
// stored in the returned task and comes out when it is awaited, not when failWithService() is
// called.
QCoro::Task<> failWithService()
{
    throw ApiError(409, QStringLiteral("conflict"), QStringLiteral("Name is taken"));
    co_return;
}
// Same shape as failWithService(), but the exception is no ApiError, so runAction has no service
// message to show and falls back to the generic text.
QCoro::Task<> failPlain()
{
    throw std::runtime_error("disk full");
    co_return;
}

// Texts in the order of Toast::entries(), oldest first, so one comparison checks content, order
// and count.
QStringList toastTexts()
{
    QStringList out;
    for (ToastView *t : Toast::entries())
        out << t->text();
    return out;
}

} // namespace

// Each test runs against a fresh themed root registered as the navigator root, because toasts
// appear only while one is installed. Toast state is static, so it has to be emptied between tests
// or one test's toasts would count in the next.
class FeedbackTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kittest::ThemedRoot> m_root;

private slots:
    void initTestCase()
    {
        // The bundle directory has to be set before the language is loaded from it.
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }
    void init()
    {
        // The 600 px width is what the toast width check counts on.
        m_root = std::make_unique<kittest::ThemedRoot>(AppThemeMode::dark, QSize(600, 500));
        m_root->widget->show();
        feedback::rootNavigatorKey().install(m_root->widget.get());
    }
    void cleanup()
    {
        // Toasts and the key go first, while the root widget still exists, so that neither
        // outlives the window it refers to.
        Toast::clearAll();
        feedback::rootNavigatorKey().clear();
        m_root.reset();
    }

    void toastsStackNewestLowestAndEvictTheOldest()
    {
        Toast::info("one");
        Toast::success("two");
        Toast::error("three");
        QCOMPARE(toastTexts(), QStringList({"one", "two", "three"}));
        // Three toasts are the limit: the fourth pushes out "one" and the others keep their order.
        Toast::info("four");
        QCOMPARE(toastTexts(), QStringList({"two", "three", "four"}));
        const auto entries = Toast::entries();
        // Tops start at 8 and go up in steps of 64: 8, 72, 136. The newest toast is the lowest.
        QCOMPARE(entries[0]->restingGeometry().top(), 8);
        QCOMPARE(entries[1]->restingGeometry().top(), 72);
        QCOMPARE(entries[2]->restingGeometry().top(), 136);
        // 12 px from both sides of the window.
        QCOMPARE(entries[0]->restingGeometry().left(), 12);
        QCOMPARE(entries[0]->restingGeometry().width(), 600 - 24);
        QCOMPARE(entries[2]->kind(), ToastKind::info);
    }

    // The page's back button and title stay free while toasts are up.
    void toastsStandBelowThePageTopBar()
    {
        auto *page = new AppScreen({.title = Text("Sites")}, {}, m_root->widget.get());
        page->setGeometry(m_root->widget->rect());
        page->show();
        Toast::info("one");
        Toast::info("two");
        // Bottom edge of the bar in root coordinates, the space the toast geometry is compared in.
        const int barBottom = page->topBar()->mapTo(m_root->widget.get(), QPoint(0, page->topBar()->height())).y();
        // With a bar bottom of 0 the checks below would pass even if toasts ignored the bar.
        QVERIFY(barBottom > 0);
        const auto entries = Toast::entries();
        QCOMPARE(entries[0]->restingGeometry().top(), barBottom + 8);
        QCOMPARE(entries[1]->restingGeometry().top(), barBottom + 72);
    }

    // Tab and Shift+Tab go round the dialog's controls and never leave it, however many
    // controls the pages behind it hold.
    void tabStaysInsideADialog()
    {
        auto *behind = new QWidget(m_root->widget.get());
        auto *grid = new QGridLayout(behind);
        // Fills 35 rows of 20 buttons; the last one, 699, lands in row 34, column 19.
        for (int i = 0; i < 700; ++i)
            grid->addWidget(new QPushButton(QString::number(i)), i / 20, i % 20);
        behind->setGeometry(m_root->widget->rect());
        behind->show();
        // Without an active window QApplication::focusWidget() is null. Focus then starts on a
        // button behind the dialog, so the later wait shows that the dialog took it over.
        QApplication::setActiveWindow(m_root->widget.get());
        behind->findChild<QPushButton *>()->setFocus();
        // The task runs up to its first suspension at once, so the dialog can be looked up on the
        // next line without awaiting the answer.
        auto task = feedback::confirmDialog(behind, "Delete?", "This cannot be undone.", "Delete", true);
        auto *dialog = m_root->widget->findChild<ConfirmDialog *>();
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->isAncestorOf(QApplication::focusWidget()));
        QSet<QWidget *> seen;
        for (int i = 0; i < 6; ++i) {
            // Presses 0 to 2 go forward, 3 to 5 backward.
            QTest::keyClick(QApplication::focusWidget(), i < 3 ? Qt::Key_Tab : Qt::Key_Backtab);
            QWidget *f = QApplication::focusWidget();
            QVERIFY2(dialog->isAncestorOf(f), qPrintable(QStringLiteral("press %1 left the dialog").arg(i)));
            seen << f;
        }
        // Focus staying inside is not enough, since it could be stuck on one control; both buttons
        // must have been reached.
        QVERIFY(seen.contains(dialog->confirmButton()));
        QVERIFY(seen.contains(dialog->cancelButton()));
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTRY_VERIFY(!m_root->widget->findChild<ConfirmDialog *>());
    }

    void toastEntranceSlidesDownAndFadesIn()
    {
        Toast::success("hello");
        ToastView *t = Toast::entries().first();
        // Freezing the entrance makes its two ends checkable without timing: at 0 the toast is
        // above its resting place, at 180 exactly on it.
        t->freezeEntranceAt(0);
        QCOMPARE(t->entrance(), 0.0);
        QVERIFY(t->geometry().top() < t->restingGeometry().top());
        t->freezeEntranceAt(180);
        QCOMPARE(t->geometry(), t->restingGeometry());
    }

    void toastsExpireAfterTheirTime()
    {
        Toast::info("short-lived");
        QCOMPARE(Toast::entries().size(), 1);
        // The toast has to outlast this wait and then be gone within another 1500 ms.
        qmtest::expectNothingFor(3000);
        QCOMPARE(Toast::entries().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Toast::entries().size(), 0, 1500);
    }

    void aTappedToastGoesAndTheOthersMoveUp()
    {
        Toast::info("a");
        Toast::info("b");
        Toast::info("c");
        ToastView *b = Toast::entries()[1];
        QTest::mouseClick(b, Qt::LeftButton);
        // The tapped toast leaves the entries at once, so no wait is needed; "c" moves from top
        // 136 to 72.
        QCOMPARE(toastTexts(), QStringList({"a", "c"}));
        QCOMPARE(Toast::entries()[1]->restingGeometry().top(), 72);
    }

    void nothingShowsWithoutTextOrRoot()
    {
        Toast::info("");
        QVERIFY(Toast::entries().isEmpty());
        feedback::rootNavigatorKey().clear();
        Toast::error("no window yet");
        QVERIFY(Toast::entries().isEmpty());
    }

    void runActionReportsEachOutcome()
    {
        QVERIFY(qmtest::wait(feedback::runAction([] { return succeed(); })));
        QVERIFY(Toast::entries().isEmpty()); // no text, no toast

        QVERIFY(qmtest::wait(feedback::runAction([] { return succeedWithValue(); }, QStringLiteral("Saved"))));
        QCOMPARE(toastTexts(), QStringList({"Saved"}));
        QCOMPARE(Toast::entries().last()->kind(), ToastKind::success);

        // Earlier toasts are still up, so the checks look at the last entry. The service's own
        // message replaces the success text.
        QVERIFY(!qmtest::wait(feedback::runAction([] { return failWithService(); }, QStringLiteral("Saved"))));
        QCOMPARE(Toast::entries().last()->text(), QStringLiteral("Name is taken"));
        QCOMPARE(Toast::entries().last()->kind(), ToastKind::error);

        QVERIFY(!qmtest::wait(feedback::runAction([] { return failPlain(); })));
        QCOMPARE(Toast::entries().last()->text(), i18n::tr("errors.generic"));
        // Guards against a missing translation, where the key itself would come back and the
        // comparison above would still match.
        QVERIFY(Toast::entries().last()->text() != QStringLiteral("errors.generic"));
    }

    void runActionCatchesAnActionThatThrowsBeforeItsTask()
    {
        // With no co_return in its body this lambda is no coroutine: it throws from the call
        // itself, before a task exists. runAction has to cover the call as well as the await.
        auto broken = []() -> QCoro::Task<> { throw std::logic_error("no task"); };
        QVERIFY(!qmtest::wait(feedback::runAction(broken)));
        QCOMPARE(Toast::entries().last()->kind(), ToastKind::error);
    }

    void confirmDialogAnswersOnlyTheConfirmButtonWithTrue()
    {
        auto page = new AppText("page", TextVariant::body, m_root->widget.get());
        page->show();
        for (int way = 0; way < 4; ++way) {
            bool done = false;
            // Starts as true, so the three refusing ways pass only if the dialog really delivers
            // false.
            bool answer = true;
            auto run = [](QWidget *ctx, bool *done, bool *answer) -> QCoro::Task<> {
                *answer = co_await feedback::confirmDialog(ctx, "Delete?", "This cannot be undone.", "Delete", true);
                *done = true;
            };
            auto task = run(page, &done, &answer);
            auto *dialog = m_root->widget->findChild<ConfirmDialog *>();
            QVERIFY(dialog);
            QVERIFY(dialog->isVisible());
            switch (way) {
            case 0: QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton); break;
            case 1: QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton); break;
            case 2: QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3)); break; // the scrim
            case 3: QTest::keyClick(dialog, Qt::Key_Escape); break;
            }
            QTRY_VERIFY(done);
            QCOMPARE(answer, way == 0);
            // The old dialog must be gone before the next round, or findChild could return it
            // instead of the new one.
            QTRY_VERIFY(!m_root->widget->findChild<ConfirmDialog *>());
        }
    }

    void sheetGivesTheValueItWasClosedWithOrNone()
    {
        // The outer optional tells whether the sheet has finished, the inner one whether it was
        // closed with a value.
        std::optional<std::optional<QVariant>> got;
        auto run = [](QWidget *ctx, std::optional<std::optional<QVariant>> *got) -> QCoro::Task<> {
            *got = co_await feedback::showAppSheet(ctx, "Pick", [](AppSheet &sheet) -> QWidget * {
                auto *t = new AppText("body", TextVariant::body);
                // The body has no button, so renaming the sheet serves as the trigger that closes
                // it with 7.
                QObject::connect(&sheet, &QObject::objectNameChanged, &sheet, [&sheet] { sheet.close(7); });
                return t;
            });
        };
        auto t1 = run(m_root->widget.get(), &got);
        auto *sheet = m_root->widget->findChild<AppSheet *>();
        QVERIFY(sheet);
        sheet->setObjectName("pick"); // the body's own way of closing with a value
        QTRY_VERIFY(got.has_value());
        QCOMPARE(got->value().toInt(), 7);

        // Without the reset the next wait would pass at once on the old 7.
        got.reset();
        auto t2 = run(m_root->widget.get(), &got);
        sheet = m_root->widget->findChild<AppSheet *>();
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(got.has_value());
        // Finished, but without a value: the close button gives an empty inner optional.
        QVERIFY(!got->has_value());
    }
};

QM_TEST_MAIN(FeedbackTest)
#include "feedback_test.moc"
