// The keyboard focus ring on the welcome page's lime sign-in button, on a carousel page
// and on controls that paint nothing of their own (a tappable icon, a text drawn as a
// button), in both themes: measured against what surrounds it (at least 3:1, at least
// 2 px) and written to QM_SCREEN_SHOTS_DIR for looking at.
#include "test_main.h"
#include "core/i18n.h"
#include "features/auth/intro_pager.h"
#include "features/auth/welcome_screen.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/focus_ring.h"
#include "ui/icon.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

using namespace qm;

class FocusRingsTest : public QObject {
    Q_OBJECT

    static QImage shot(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // The strongest contrast between the ring (2 to 4 px in from the widget's left edge,
    // at height y) and the given colour of what surrounds it.
    static qreal ringContrast(const QImage &img, QWidget *w, int y, const QColor &around)
    {
        const QPoint origin = w->mapTo(w->window(), QPoint(0, 0));
        qreal best = 0;
        for (int x = 1; x < 5; ++x)
            best = std::max(best, ui::contrastRatio(img.pixelColor(origin.x() + x, origin.y() + y), around));
        return best;
    }
    static QColor at(const QImage &img, QWidget *w, QPoint p) { return img.pixelColor(w->mapTo(w->window(), p)); }

    // Along the row through the control's middle, from 6 px left of it inwards: how many
    // pixels in a row the focus changed by at least 3:1 (the ring's width there).
    static int ringWidth(const QImage &plain, const QImage &focused, QWidget *w)
    {
        const QPoint o = w->mapTo(w->window(), QPoint(0, w->height() / 2));
        int run = 0, best = 0;
        for (int x = o.x() - 6; x < o.x() + w->width() / 2; ++x) {
            const bool ring = ui::contrastRatio(plain.pixelColor(x, o.y()), focused.pixelColor(x, o.y())) >= 3.0;
            run = ring ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

private Q_SLOTS:
    void initTestCase()
    {
        I18n::setBundleDir(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + "/app/assets/i18n");
        qmtest::wait(I18n::use(QStringLiteral("en")));
        QVERIFY(!qEnvironmentVariable("QM_SCREEN_SHOTS_DIR").isEmpty());
        QDir().mkpath(qEnvironmentVariable("QM_SCREEN_SHOTS_DIR"));
    }

    void ringsStandOutInBothThemes_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void ringsStandOutInBothThemes()
    {
        QFETCH(bool, dark);
        kittest::ThemedRoot root(dark ? AppThemeMode::dark : AppThemeMode::light, {1360, 860});
        auto *welcome = new WelcomeScreen;
        auto *l = new QVBoxLayout(root.widget.get());
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(welcome);
        root.widget->show();
        root.widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.widget.get()));
        const QString dir = qEnvironmentVariable("QM_SCREEN_SHOTS_DIR");
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");

        // The lime button: the ring takes the label's ink, over the lime fill.
        ui::AppButton *button = welcome->signInButton();
        QWidget *window = root.widget.get();
        const QImage plain = shot(window);
        button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(button->hasFocus());
        QTRY_VERIFY(qmtest::animationsDone(window));
        const QImage focused = shot(window);
        const QRect area(button->mapTo(window, QPoint(-24, -24)), button->size() + QSize(48, 48));
        QVERIFY(focused.copy(area).save(dir + QStringLiteral("/focus-button-%1.png").arg(theme)));
        const int y = button->height() * 3 / 4; // below the gloss
        const QColor fill = at(plain, button, {8, y});
        QVERIFY2(ringContrast(focused, button, y, fill) >= 3.0, qPrintable(QString::number(ringContrast(focused, button, y, fill))));
        QVERIFY(ringContrast(plain, button, y, fill) < 1.5); // no ring without focus

        // A carousel page: it takes the focus, comes into view and rings its content.
        auto pages = welcome->pager()->findChildren<auth::IntroPage *>();
        QCOMPARE(pages.size(), 3);
        auth::IntroPage *second = pages[1]->index() == 1 ? pages[1] : pages[0]->index() == 1 ? pages[0] : pages[2];
        QCOMPARE(second->index(), 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Name), i18n::tr(QStringLiteral("welcome.approve.title")));
        QCOMPARE(QAccessible::queryAccessibleInterface(second)->text(QAccessible::Description), QStringLiteral("Page 2 of 3"));
        second->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(welcome->currentPage(), 1);
        QTRY_COMPARE(welcome->pager()->position(), 1.0);
        QTRY_VERIFY(qmtest::animationsDone(window));
        const QImage pageFocused = shot(window);
        const int py = second->height() / 2;
        const QColor around = at(pageFocused, second, {10, py});
        QVERIFY2(ringContrast(pageFocused, second, py, around) >= 3.0,
                 qPrintable(QString::number(ringContrast(pageFocused, second, py, around))));
        QVERIFY(pageFocused.save(dir + QStringLiteral("/focus-page-%1.png").arg(theme)));
        // Arrow keys move between the pages.
        QTest::keyClick(second, Qt::Key_Right);
        QTRY_COMPARE(welcome->currentPage(), 2);
    }

    void ringsOfControlsWithoutPaintOfTheirOwn_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }

    void ringsOfControlsWithoutPaintOfTheirOwn()
    {
        QFETCH(bool, dark);
        const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
        kittest::ThemedRoot root(dark ? AppThemeMode::dark : AppThemeMode::light, {360, 160});
        auto *l = new QHBoxLayout(root.widget.get());
        l->setContentsMargins(24, 24, 24, 24);
        // An icon with a tap area 8 px beyond it, as list headers have them.
        auto *box = new QWidget;
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        boxLayout->addWidget(new ui::IconView(ui::Icon("tune"), 22, &AppTheme::textMuted));
        auto *icon = new ui::Tappable(box, ui::Text("Push settings"), [] {});
        // A caption drawn as a button, its ring standing beside it.
        auto *caption = new ui::AppText(ui::Text("Check"), ui::TextVariant::caption);
        caption->setFocusPolicy(Qt::StrongFocus);
        ui::FocusRingLayer::attach(caption, 6, 5);
        l->addWidget(icon, 0, Qt::AlignVCenter);
        l->addWidget(caption, 0, Qt::AlignVCenter);
        l->addStretch(1);
        root.widget->show();
        root.widget->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(root.widget.get()));
        QWidget *window = root.widget.get();
        for (QWidget *control : QList<QWidget *>{icon, caption}) {
            window->setFocus();
            QTRY_VERIFY(qmtest::animationsDone(window));
            const QImage plain = shot(window);
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            QTRY_VERIFY(qmtest::animationsDone(window));
            const QImage focused = shot(window);
            QVERIFY2(ringWidth(plain, focused, control) >= 2, qPrintable(QString::number(ringWidth(plain, focused, control))));
            const QRect area(control->mapTo(window, QPoint(-12, -12)), control->size() + QSize(24, 24));
            QVERIFY(focused.copy(area).save(qEnvironmentVariable("QM_SCREEN_SHOTS_DIR")
                                            + QStringLiteral("/focus-%1-%2.png").arg(control == icon ? "icon" : "caption", theme)));
        }
    }
};

QM_TEST_MAIN(FocusRingsTest)
#include "focus_rings_test.moc"
