// Keyboard use of the segmented selector and the text field.
#include "test_main.h"
#include "core/i18n.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/layout/app_input.h"
#include "ui/layout/segment_row.h"
#include "ui/layout/segmented.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/icon_button.h"
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

// Each test builds its widgets in m_col, shows the root, then sends key and mouse events and
// compares what the widgets and listeners report. Qt Test runs init before and cleanup after every
// test function and data row, so no widget carries over between them. Widgets have to be added
// before showRoot, and showRoot has to come before any focus check, because keyboard focus lands
// only in an active window. The language is loaded once for all of them.
class InputTest : public QObject {
    Q_OBJECT
    std::unique_ptr<kittest::ThemedRoot> m_root;
    // The root widget owns this layout, so the pointer is only good between init and cleanup.
    QVBoxLayout *m_col = nullptr;

    // Waits for activation rather than just showing, since setFocus and Tab have no visible effect
    // on hasFocus until the window is active.
    void showRoot()
    {
        m_root->widget->show();
        m_root->widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_root->widget.get()));
    }

private slots:
    // Labels and accessible names come from a fixed language, read from the source tree that
    // QM_TEST_SOURCE_DIR points to.
    void initTestCase()
    {
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
    }
    void init()
    {
        // The dark theme is fixed here because the field test compares border colours with
        // AppTheme::dark().
        m_root = std::make_unique<kittest::ThemedRoot>(AppThemeMode::dark, QSize(480, 400));
        m_col = new QVBoxLayout(m_root->widget.get());
    }
    // Deleting the root deletes every widget that was added to m_col, so the tests never delete
    // their own.
    void cleanup() { m_root.reset(); }

    void segmentedFollowsTheArrowKeys()
    {
        auto *before = new QLineEdit;
        m_col->addWidget(before);
        QStringList changes;
        // Declared before it is built so that the listener can capture it by reference; by the
        // time a key reaches the row, it holds the finished selector.
        Segmented<QString> *seg = nullptr;
        seg = new Segmented<QString>(
            {{"all", "All", std::nullopt}, {"open", "Open", 3}, {"done", "Done", std::nullopt}}, "open",
            [&](const QString &v) {
                changes << v;
                seg->setValue(v);
            },
            false);
        m_col->addWidget(seg);
        showRoot();
        // Focus arrives by Tab from a neighbour, which also proves that the row is part of the tab
        // order.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(seg->row()->hasFocus());

        // The selector starts on "open", index 1, so Right moves to index 2, "done".
        QTest::keyClick(seg->row(), Qt::Key_Right);
        QCOMPARE(changes, QStringList({"done"}));
        QCOMPARE(seg->selectedIndex(), 2);
        // The listener has set each new value, so Left goes from 2 to 1 and Home from 1 to 0,
        // giving one report for each key.
        QTest::keyClick(seg->row(), Qt::Key_Left);
        QTest::keyClick(seg->row(), Qt::Key_Home);
        QCOMPARE(changes, QStringList({"done", "open", "all"}));
        QTest::keyClick(seg->row(), Qt::Key_End);
        QCOMPARE(changes.last(), QStringLiteral("done"));
        // Choosing the selected segment still reports it.
        QTest::keyClick(seg->row(), Qt::Key_Space);
        // The five reports are done, open, all, done by End, and done again by Space.
        QCOMPARE(changes.size(), 5);
        QCOMPARE(changes.last(), QStringLiteral("done"));
        // segmentRect is in the row's own coordinates, which is what mouseClick expects. Segment 2
        // is already selected, so this sixth report shows that a click repeats a choice just as
        // Space does.
        QTest::mouseClick(seg->row(), Qt::LeftButton, {}, seg->row()->segmentRect(2).center().toPoint());
        QCOMPARE(changes.size(), 6);
        QTest::mouseClick(seg->row(), Qt::LeftButton, {}, seg->row()->segmentRect(0).center().toPoint());
        QCOMPARE(changes.last(), QStringLiteral("all"));
    }

    // A choice shows as selected, to the eye and to assistive technology, whether or not the
    // listener tells the selector its new value; a listener that answers with a value of
    // its own is shown.
    void segmentedShowsTheChoice_data()
    {
        QTest::addColumn<QString>("listener");
        QTest::addColumn<bool>("byKey");
        // Index of the segment expected to be selected afterwards: 2 is "done", the one chosen,
        // and 1 is "open", the starting value.
        QTest::addColumn<int>("shown");
        // Two ways of choosing times three listeners gives six rows.
        for (bool byKey : {false, true}) {
            const char *how = byKey ? "key" : "click";
            QTest::addRow("%s, listener says nothing", how) << "silent" << byKey << 2;
            QTest::addRow("%s, listener echoes the value", how) << "echo" << byKey << 2;
            QTest::addRow("%s, listener keeps its value", how) << "refuse" << byKey << 1;
        }
    }
    void segmentedShowsTheChoice()
    {
        QFETCH(QString, listener);
        QFETCH(bool, byKey);
        QFETCH(int, shown);
        Segmented<QString> *seg = nullptr;
        QStringList told;
        seg = new Segmented<QString>(
            {{"all", "All", std::nullopt}, {"open", "Open", 3}, {"done", "Done", std::nullopt}}, "open",
            [&](const QString &v) {
                told << v;
                if (listener == "echo")
                    seg->setValue(v);
                else if (listener == "refuse")
                    seg->setValue("open");
            },
            true);
        m_col->addWidget(seg);
        showRoot();
        if (byKey) {
            seg->row()->setFocus();
            QTest::keyClick(seg->row(), Qt::Key_Right);
        } else {
            QTest::mouseClick(seg->row(), Qt::LeftButton, {}, seg->row()->segmentRect(2).center().toPoint());
        }
        // One entry only: the listener's own call to setValue must not be reported back to it, or
        // the echo and refuse rows would have more.
        QCOMPARE(told, QStringList{"done"});
        QCOMPARE(seg->selectedIndex(), shown);
        QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(seg->row());
        QVERIFY(tabs);
        // The row exposes one accessible child for each segment, and exactly the shown one may
        // carry the selected state.
        QCOMPARE(tabs->childCount(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabs->child(i)->state().selected, i == shown);
        // The row itself is named after the shown segment, so its accessible name follows the
        // selection.
        QCOMPARE(tabs->text(QAccessible::Name), seg->row()->segmentText(shown));
        // The next key starts from what is shown.
        if (byKey) {
            QTest::keyClick(seg->row(), Qt::Key_Left);
            // From index 2 Left reaches "open"; from index 1, where the refusing listener put it
            // back, Left reaches "all".
            QCOMPARE(told.last(), shown == 2 ? QStringLiteral("open") : QStringLiteral("all"));
        }
    }

    void segmentsShareTheWidthUnlessScrollable()
    {
        // The labels differ clearly in length, so equal widths can only come from sharing the row
        // and unequal ones from fitting the text.
        auto *fixed = new SegmentedBase({{"A", {}}, {"Longer label", {}}}, 0, false);
        auto *scroll = new SegmentedBase({{"A", {}}, {"Longer label", {}}}, 0, true);
        m_col->addWidget(fixed);
        m_col->addWidget(scroll);
        showRoot();
        QCOMPARE(fixed->row()->segmentRect(0).width(), fixed->row()->segmentRect(1).width());
        QVERIFY(scroll->row()->segmentRect(0).width() < scroll->row()->segmentRect(1).width());
    }

    void fieldTakesTypingFocusAndEnter()
    {
        auto *before = new QLineEdit;
        m_col->addWidget(before);
        TextController email;
        QStringList edits;
        int submitted = 0;
        auto *field = new AppInput(&email,
                                   {.label = Text("E-mail"),
                                    .note = Text("We never share it"),
                                    .hint = Text("you@example.com"),
                                    .icon = "mail",
                                    .keyboardType = KeyboardKind::email,
                                    .onChanged = [&](const QString &t) { edits << t; },
                                    .onSubmitted = [&] { ++submitted; }});
        m_col->addWidget(field);
        showRoot();
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(field->lineEdit()->hasFocus());
        QVERIFY(field->hasFieldFocus());
        // Two key events give two reports, each with the whole text so far: "a", then "ab".
        QTest::keyClicks(field->lineEdit(), "ab");
        QCOMPARE(email.text(), QStringLiteral("ab"));
        QCOMPARE(edits, QStringList({"a", "ab"}));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted, 1);
        // Polled rather than compared once, so the border has time to arrive at its focus colour.
        QTRY_COMPARE(field->borderColor(), AppTheme::dark().cyan);
        QVERIFY(field->noteText()->isVisibleTo(field));
        QVERIFY(field->lineEdit()->inputMethodHints() & Qt::ImhEmailCharactersOnly);

        // The controller's own changes show in the field, without an edit report.
        email.setText("c@d.example");
        // Text flows both ways between controller and field, but only typing counts as an edit, so
        // the list stays at two entries.
        QCOMPARE(field->lineEdit()->text(), QStringLiteral("c@d.example"));
        QCOMPARE(edits.size(), 2);

        field->setError(Text("Not an address"));
        // The field still has focus here, so the error colour has to win over the cyan focus
        // border.
        QCOMPARE(field->borderColor(), AppTheme::dark().danger);
        QVERIFY(field->errorText()->isVisibleTo(field));
        // The error takes the place of the note; the two are not shown together.
        QVERIFY(!field->noteText()->isVisibleTo(field));
        // The label "E-mail" is exposed in capitals as the accessible name.
        QCOMPARE(field->lineEdit()->accessibleName(), QStringLiteral("E-MAIL"));
    }

    void passwordRevealsFromMouseAndKeyboard()
    {
        TextController pass("secret");
        // Asks for four lines on purpose: an obscured field stays a single line, since a
        // QPlainTextEdit has no echo mode to hide its text.
        auto *field = new AppInput(&pass, {.label = Text("Password"), .obscure = true, .maxLines = 4});
        m_col->addWidget(field);
        showRoot();
        QVERIFY(!field->isMultiLine());
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(field->revealToggle()->icon().name, QStringLiteral("visibility"));
        QTest::mouseClick(field->revealToggle(), Qt::LeftButton);
        QVERIFY(field->isRevealed());
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(field->revealToggle()->icon().name, QStringLiteral("visibility_off"));
        field->lineEdit()->setFocus();
        // The toggle has to be the next tab stop after the field, and Space has to work it as a
        // click does.
        QTest::keyClick(field->lineEdit(), Qt::Key_Tab);
        QVERIFY(field->revealToggle()->hasFocus());
        QTest::keyClick(field->revealToggle(), Qt::Key_Space);
        QVERIFY(!field->isRevealed());
        QCOMPARE(field->lineEdit()->echoMode(), QLineEdit::Password);
        QVERIFY(field->lineEdit()->inputMethodHints() & Qt::ImhHiddenText);
    }

    void multiLineFieldHasItsMinimumLines()
    {
        TextController notes;
        // No upper limit and a minimum of three lines make this a multi-line field, and the
        // keyboard kind follows without being set.
        auto *field = new AppInput(&notes, {.icon = "notes", .maxLines = std::nullopt, .minLines = 3});
        m_col->addWidget(field);
        showRoot();
        QVERIFY(field->isMultiLine());
        QCOMPARE(field->keyboardKind(), KeyboardKind::multiline);
        const qreal line = QFontMetricsF(field->textEdit()->font()).lineSpacing();
        // The height must hold three lines of the current font plus 28 pixels; with a line spacing
        // of 20 that is at least 88.
        QVERIFY(field->textEdit()->height() >= 3 * line + 28);
        field->textEdit()->setFocus();
        QTest::keyClicks(field->textEdit(), "one");
        // In a multi-line field Return goes into the text, so the controller receives a newline
        // between the words.
        QTest::keyClick(field->textEdit(), Qt::Key_Return);
        QTest::keyClicks(field->textEdit(), "two");
        QCOMPARE(notes.text(), QStringLiteral("one\ntwo"));
    }
};

QM_TEST_MAIN(InputTest)
#include "input_test.moc"
