// What assistive technology reads, through Qt's accessibility interfaces.
#include "test_main.h"
#include "app/side_parts.h"
#include "core/i18n.h"
#include "features/assistant/assistant_composer.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/charts/score_ring.h"
#include "ui/charts/sparkline.h"
#include "ui/language.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/segment_row.h"
#include "ui/layout/segmented.h"
#include "ui/markdown/markdown_text.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/text_controller.h"
#include <QAccessible>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {
// Holds the one event log that the update handler and the tests share. It is returned by
// reference, so clearing or appending anywhere acts on the same list. The object pointers are only
// compared, since a widget from an earlier test may already be gone.
QList<std::pair<QObject *, QAccessible::Event>> &events()
{
    static QList<std::pair<QObject *, QAccessible::Event>> e;
    return e;
}
// Copies the object and type out of the event, because Qt's handler gets a pointer that is good
// only during the call.
void record(QAccessibleEvent *e) { events().append({e->object(), e->type()}); }

QAccessibleInterface *iface(QObject *o) { return QAccessible::queryAccessibleInterface(o); }
} // namespace

// Each test builds widgets under its own ThemedRoot, shows them, and then asks Qt for their
// accessible interface instead of looking at the widgets. Roles, names and states are compared
// with literals, and actions are run through the interface to prove that they reach the widget's
// callback.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The names compared below are English literals such as "Trend, last 15", so the language
        // is fixed before any test. The path depends on QM_TEST_SOURCE_DIR; with it unset the
        // folder would be looked for at the file system root.
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
        QAccessible::installUpdateHandler(&record);
        QAccessible::setActive(true);
    }
    // Qt Test runs this before each test function, so events from one test cannot satisfy a check
    // in the next.
    void init() { events().clear(); }

    void paintedTextIsReadAndItsChangesAreAnnounced()
    {
        kittest::ThemedRoot root;
        auto *text = new AppText("Site health", TextVariant::heading, root.widget.get());
        auto *mono = new AppText("eyebrow", TextVariant::mono, root.widget.get());
        root.widget->show();
        QCOMPARE(iface(text)->role(), QAccessible::StaticText);
        QCOMPARE(iface(text)->text(QAccessible::Name), QStringLiteral("Site health"));
        // The mono variant draws upper case, and the name follows what is drawn, not the string
        // passed in.
        QCOMPARE(iface(mono)->text(QAccessible::Name), QStringLiteral("EYEBROW"));
        // The spy counts the widget's own signal, so the announcement is checked even where Qt
        // delivers no accessibility events.
        QSignalSpy told(text, &KitWidget::accessibleTextChanged);
        text->setText("Traffic");
        QCOMPARE(iface(text)->text(QAccessible::Name), QStringLiteral("Traffic"));
        QCOMPARE(told.size(), 1);
        // Without a platform bridge (offscreen) Qt delivers no events; with one, it is NameChanged.
        if (QAccessible::isActive())
            QVERIFY(events().contains(std::pair<QObject *, QAccessible::Event>(text, QAccessible::NameChanged)));
        text->setText("Traffic");
        QCOMPARE(told.size(), 1); // no change, no announcement
    }

    void buttonsAreButtonsWithAPressAction()
    {
        kittest::ThemedRoot root;
        int pressed = 0;
        auto *live = new AppButton(
            "Save", ButtonVariant::primary, ButtonSize::md, [&] { ++pressed; }, root.widget.get());
        // An empty callback is what makes this button read as disabled and lose its press action.
        auto *off = new AppButton("Wait", ButtonVariant::primary, ButtonSize::md, {}, root.widget.get());
        root.widget->show();
        QAccessibleInterface *a = iface(live);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Save"));
        QVERIFY(!a->state().disabled);
        QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Runs the action the way a screen reader would, with no mouse event involved.
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(pressed, 1);
        QAccessibleInterface *b = iface(off);
        QVERIFY(b->state().disabled);
        QVERIFY(!b->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        // Busy also reads as disabled, although this button still has its callback.
        live->setBusy(true);
        QVERIFY(iface(live)->state().busy);
        QVERIFY(iface(live)->state().disabled);
    }

    void segmentsAreTabsWithTheirState()
    {
        kittest::ThemedRoot root;
        QString chosen;
        // Each segment is a value, a label and an optional count. The initial value 2 selects the
        // second one, and its count 3 joins the name as "Open 3".
        auto *seg = new Segmented<int>(
            {{1, "All", std::nullopt}, {2, "Open", 3}}, 2, [&](int v) { chosen = QString::number(v); }, false, root.widget.get());
        root.widget->show();
        QAccessibleInterface *tabs = iface(seg->row());
        QCOMPARE(tabs->role(), QAccessible::PageTabList);
        QCOMPARE(tabs->childCount(), 2);
        QCOMPARE(tabs->child(1)->text(QAccessible::Name), QStringLiteral("Open 3"));
        QCOMPARE(tabs->child(1)->role(), QAccessible::PageTab);
        QVERIFY(tabs->child(1)->state().selected);
        QVERIFY(!tabs->child(0)->state().selected);
        QCOMPARE(tabs->indexOfChild(tabs->child(0)), 0);
        // The callback receives the segment's value, not its index: child 0 carries 1, so "1" is
        // expected.
        tabs->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(chosen, QStringLiteral("1"));
    }

    void rowsMarkdownAndGauges()
    {
        kittest::ThemedRoot root;
        int taps = 0;
        auto *row = new AppListItem({.title = "example.org", .subtitle = Text("3 issues"), .onTap = [&] { ++taps; }}, root.widget.get());
        // The bold markers vanish from the name, while the HTML tags stay as literal characters
        // because they are not treated as markup.
        auto *md = new MarkdownText("**Done.** See <b>this</b>", 14, root.widget.get());
        // The name uses the rounded number that the ring shows, so 79.6 reads as 80.
        auto *ring = new ScoreRing(79.6, 64, 6, Text("score"), root.widget.get());
        root.widget->show();
        QCOMPARE(iface(row)->role(), QAccessible::ListItem);
        QCOMPARE(iface(row)->text(QAccessible::Name), QStringLiteral("example.org, 3 issues"));
        iface(row)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(taps, 1);
        QCOMPARE(iface(md)->text(QAccessible::Name), QStringLiteral("Done. See <b>this</b>"));
        QCOMPARE(iface(ring)->text(QAccessible::Name), QStringLiteral("80 score"));
    }

    void countsGaugesChartsAndFieldsReadAsDrawn()
    {
        kittest::ThemedRoot root;
        desktop_frame::SideEntry todo;
        todo.label = "To-do";
        // A badge above 99 is capped in the name as it is on screen: 120 reads as "99+".
        todo.badge = 120;
        auto *side = new SideItem(
            todo, [] {}, root.widget.get());
        auto *ring = new ScoreRing(64, 64, 6, Text("Average"), root.widget.get());
        auto *empty = new ScoreRing(std::nullopt, 48, 5, {}, root.widget.get());
        // The change runs from the first point to the last: (15 - 10) / 10 is +50%. Measured from
        // the point before the last it would be 25%.
        auto *spark = new Sparkline({10, 12, 15}, 96, 26, {}, 2, root.widget.get());
        auto *bars = new Bars({3, 9, 4}, {}, 56, root.widget.get());
        // 130 lies past the end of the bar, and the name gives the capped 100%.
        auto *bar = new ProgressBar(130, &AppTheme::accent, 100, 6, root.widget.get());
        ui::AppInput::Options o{.hint = Text("Search")};
        auto *search = new AppInput(new TextController({}, root.widget.get()), o, root.widget.get());
        root.widget->show();

        QCOMPARE(iface(side)->text(QAccessible::Name), QStringLiteral("To-do, 99+"));
        QCOMPARE(iface(ring)->role(), QAccessible::ProgressBar);
        QCOMPARE(iface(ring)->text(QAccessible::Name), QStringLiteral("64 Average"));
        // Read-only: the value is in the name, and nothing offers to step it.
        for (QWidget *gauge : QList<QWidget *>{ring, empty, bar}) {
            QVERIFY(!iface(gauge)->valueInterface());
            // An action interface may exist as long as it lists no action, so both forms are
            // accepted.
            QVERIFY(!iface(gauge)->actionInterface() || iface(gauge)->actionInterface()->actionNames().isEmpty());
        }
        QCOMPARE(iface(spark)->role(), QAccessible::Graphic);
        QCOMPARE(iface(spark)->text(QAccessible::Name), QStringLiteral("Trend, last 15, change +50%"));
        QCOMPARE(iface(bars)->role(), QAccessible::Graphic);
        QCOMPARE(iface(bars)->text(QAccessible::Name), QStringLiteral("Bar chart, 3 bars, last 4, highest 9"));
        QCOMPARE(iface(bar)->role(), QAccessible::ProgressBar);
        QCOMPARE(iface(bar)->text(QAccessible::Name), QStringLiteral("100%"));
        // The inner editor takes the focus while the outer widget frames it, so the hint has to
        // name both.
        QCOMPARE(iface(search->editor())->text(QAccessible::Name), QStringLiteral("Search"));
        QCOMPARE(iface(search)->text(QAccessible::Name), QStringLiteral("Search"));
    }

    void linksOfAnAnswerAndChoicesOfAPickerAreChildren()
    {
        kittest::ThemedRoot root;
        QStringList opened;
        // The opener is shared by all MarkdownText objects. This one records addresses in a local
        // list instead of opening them.
        MarkdownText::setOpener([&](const QString &url) { opened << url; });
        auto *md = new MarkdownText("Fix **alt text** with `img`, see [the guide](https://example.org/g) or [billing](/billing).", 14,
                                    root.widget.get());
        QString picked;
        auto *picker = new assistant_view::Picker(
            Icon("tune"), "Claude", {{"a", "Claude"}, {"b", "Local agent"}}, [&](const QString &v) { picked = v; }, root.widget.get());
        root.widget->show();

        QAccessibleInterface *a = iface(md);
        QVERIFY(a->text(QAccessible::Name).contains(QStringLiteral("alt text")));
        QVERIFY(a->textInterface());
        QVERIFY(a->textInterface()->text(0, -1).contains(QStringLiteral("img")));
        // Only the two links become children; the bold and code spans stay part of the text.
        QCOMPARE(a->childCount(), 2);
        QCOMPARE(a->child(0)->role(), QAccessible::Link);
        QCOMPARE(a->child(0)->text(QAccessible::Name), QStringLiteral("the guide"));
        // A link's name is its visible text, and its target goes into the description.
        QCOMPARE(a->child(0)->text(QAccessible::Description), QStringLiteral("https://example.org/g"));
        QCOMPARE(a->indexOfChild(a->child(1)), 1);
        a->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Polled, because the press may be carried out only once the event loop runs.
        QTRY_COMPARE(opened.size(), 1);
        // The opener set above refers to the local list, so it is swapped for one that does
        // nothing once the press is recorded.
        MarkdownText::setOpener([](const QString &) {});

        QAccessibleInterface *p = iface(picker);
        QCOMPARE(p->role(), QAccessible::ComboBox);
        QCOMPARE(p->childCount(), 2);
        QCOMPARE(p->child(1)->text(QAccessible::Name), QStringLiteral("Local agent"));
        // The picker was given the current label and no value, and the option with that label
        // reads as selected.
        QVERIFY(p->child(0)->state().selected);
        QVERIFY(!p->child(1)->state().selected);
        p->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The callback gets the option's value "b", not the label that was read out.
        QTRY_COMPARE(picked, QStringLiteral("b"));
    }

    void textsFollowALanguageSwitch()
    {
        kittest::ThemedRoot root;
        // Text::tr keeps the key, so the widget can look its words up again after a switch; a
        // plain string would stay as it was.
        auto *retry = new AppText(Text::tr("common.retry"), TextVariant::label, root.widget.get());
        auto *button = new AppButton(
            Text::tr("common.cancel"), ButtonVariant::ghost, ButtonSize::sm, [] {}, root.widget.get());
        root.widget->show();
        const QString english = retry->shownText();
        QSignalSpy told(retry, &KitWidget::accessibleTextChanged);
        // Switching takes two steps: wait until the language is in use, then announce it so that
        // existing widgets refresh.
        qmtest::wait(I18n::use(QStringLiteral("tr")));
        announceLanguageChange();
        QTRY_VERIFY(retry->shownText() != english);
        QCOMPARE(retry->shownText(), i18n::tr("common.retry"));
        QCOMPARE(iface(button)->text(QAccessible::Name), i18n::tr("common.cancel"));
        // At least one announcement is required; the exact number is left open.
        QVERIFY(told.size() >= 1);
        // The language is shared by the whole process, so English is put back.
        qmtest::wait(I18n::use(QStringLiteral("en")));
        announceLanguageChange();
    }
};

QM_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
