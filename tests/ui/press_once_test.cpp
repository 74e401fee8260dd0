// One press acts once, in the kit, with input sent through the window as the window system
// sends it: the rest of a double press (the double-click's second click, Enter struck again at
// once) reaches neither the control that took the pressed one's place, nor what lies under a
// page the press closed, nor the control the focus fell to; a press that begins afterwards
// acts as any press does.
#include "test_main.h"
#include "features/shared/form_submit.h"
#include "kit_test_support.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/text_controller.h"
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

using namespace qm;

namespace {

enum class UnderPointer { button, tappable, listItem };

// A control at the whole of `box` that counts its presses.
QWidget *countingControl(UnderPointer kind, int *presses)
{
    const auto count = [presses] { ++*presses; };
    switch (kind) {
    case UnderPointer::button:
        return (new ui::AppButton(ui::Text(QStringLiteral("UnderPointer")), ui::ButtonVariant::secondary, ui::ButtonSize::lg, count))
            ->setExpand(true);
    case UnderPointer::tappable:
        return new ui::Tappable(new ui::AppText(ui::Text(QStringLiteral("UnderPointer")), ui::TextVariant::body),
                                ui::Text(QStringLiteral("UnderPointer")), count);
    case UnderPointer::listItem: return new ui::AppListItem({.title = ui::Text(QStringLiteral("UnderPointer")), .onTap = count});
    }
    return nullptr;
}

// Stretched over the page, so the pointer's place falls on it.
QWidget *fillingPage(QWidget *control)
{
    auto *page = new QWidget;
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    control->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    col->addWidget(control);
    return page;
}

struct PressWindow {
    kittest::ThemedRoot root{AppThemeMode::dark, {320, 200}};
    QVBoxLayout *layout = new QVBoxLayout(root.widget.get());

    bool show()
    {
        layout->setContentsMargins(0, 0, 0, 0);
        root.widget->show();
        root.widget->activateWindow();
        return QTest::qWaitForWindowActive(root.widget.get());
    }
    QWindow *handle() const { return root.widget->windowHandle(); }
    QPoint centre() const { return root.widget->rect().center(); }
};

} // namespace

Q_DECLARE_METATYPE(UnderPointer)

class PressOnceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kittest::loadFonts(); }

    // A button whose press puts another page in its place: the double-click's second click
    // lands on what is there now, and does nothing.
    void doubleClickActsOnceOnWhatItBeganOn_data()
    {
        QTest::addColumn<UnderPointer>("beneath");
        QTest::newRow("a button took its place") << UnderPointer::button;
        QTest::newRow("a tappable view beneath") << UnderPointer::tappable;
        QTest::newRow("a list row beneath") << UnderPointer::listItem;
    }
    void doubleClickActsOnceOnWhatItBeganOn()
    {
        QFETCH(UnderPointer, beneath);
        PressWindow w;
        auto *stack = new QStackedWidget;
        w.layout->addWidget(stack);
        int sent = 0;
        int under = 0;
        auto *send = new ui::AppButton(ui::Text(QStringLiteral("Send")), ui::ButtonVariant::accent, ui::ButtonSize::lg, [&] {
            ++sent;
            stack->setCurrentIndex(1);
        });
        send->setExpand(true);
        stack->addWidget(fillingPage(send));
        stack->addWidget(fillingPage(countingControl(beneath, &under)));
        QVERIFY(w.show());

        QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, w.centre());
        QCOMPARE(sent, 1);
        QCOMPARE(under, 0);
        // A click of its own, after the double-click interval: it acts.
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centre());
        QCOMPARE(under, 1);
    }

    // A double-click on a button that stays: one action.
    void doubleClickOnAButtonThatStaysActsOnce()
    {
        PressWindow w;
        int sent = 0;
        auto *send = new ui::AppButton(ui::Text(QStringLiteral("Send")), ui::ButtonVariant::accent, ui::ButtonSize::lg, [&] { ++sent; });
        w.layout->addWidget(fillingPage(send));
        QVERIFY(w.show());
        QTest::mouseDClick(w.handle(), Qt::LeftButton, {}, w.centre());
        QCOMPARE(sent, 1);
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.centre());
        QCOMPARE(sent, 2);
    }

    // Enter twice at once in a field: the form's button is pressed once, also when the first
    // press left it active. Another key between two Enters makes the second one a press.
    void enterTwiceInAFieldSubmitsOnce()
    {
        PressWindow w;
        auto *text = new ui::TextController(QStringLiteral("Derya"), w.root.widget.get());
        int sent = 0;
        auto *button = new ui::AppButton(ui::Text(QStringLiteral("Save")), ui::ButtonVariant::accent, ui::ButtonSize::lg, [&] { ++sent; });
        auto *field = new ui::AppInput(text, {.onSubmitted = screens::FormSubmit::enterPresses(button)});
        w.layout->addWidget(field);
        w.layout->addWidget(button);
        QVERIFY(w.show());
        field->editor()->setFocus();
        QTRY_VERIFY(field->editor()->hasFocus());

        QTest::keyClick(w.handle(), Qt::Key_Return);
        QTest::keyClick(w.handle(), Qt::Key_Return);
        QCOMPARE(sent, 1);
        QTest::keyClick(w.handle(), Qt::Key_End);
        QTest::keyClick(w.handle(), Qt::Key_Return);
        QCOMPARE(sent, 2);
    }

    // The first Enter disables the field (a turn starts): the focus falls to the next control,
    // which the second Enter does not press. A press of its own does.
    void enterTwiceDoesNotPressTheControlTheFocusFellTo()
    {
        PressWindow w;
        auto *text = new ui::TextController(QStringLiteral("Hello"), w.root.widget.get());
        int sent = 0;
        int stopped = 0;
        ui::AppInput *field = nullptr;
        field = new ui::AppInput(text, {.onSubmitted = [&] {
                                     ++sent;
                                     field->editor()->setEnabled(false);
                                 }});
        auto *stop =
            new ui::AppButton(ui::Text(QStringLiteral("Stop")), ui::ButtonVariant::secondary, ui::ButtonSize::lg, [&] { ++stopped; });
        w.layout->addWidget(field);
        w.layout->addWidget(stop);
        QVERIFY(w.show());
        field->editor()->setFocus();
        QTRY_VERIFY(field->editor()->hasFocus());

        QTest::keyClick(w.handle(), Qt::Key_Return);
        QCOMPARE(sent, 1);
        QVERIFY(stop->hasFocus());
        QTest::keyClick(w.handle(), Qt::Key_Return);
        QCOMPARE(stopped, 0);
        QTest::keyClick(w.handle(), Qt::Key_Space);
        QCOMPARE(stopped, 1);
    }
};

QM_TEST_MAIN(PressOnceTest)
#include "press_once_test.moc"
