// The two colour sets, the theme host with its blend, the mode preference, and components
// painting from the set of their tree.
#include "test_main.h"
#include "core/prefs.h"
#include "kit_test_support.h"
#include "task_wait.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include <QTemporaryDir>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {
// Flattens a set into one list so that two sets can be compared slot by slot. The position is a
// colour's only identity here: bg is 0, onPrimary 12, onAccent 14. Inserting or reordering an
// entry shifts the numbers that setsDifferWhereTheTableSaysSo() expects.
QList<QColor> colours(const AppTheme &t)
{
    QList<QColor> c = {t.bg,     t.bg2,       t.surface,    t.surface2,    t.glass,     t.glass2, t.line,     t.border,
                       t.text,   t.textMuted, t.textFaint,  t.primary,     t.onPrimary, t.lime,   t.onAccent, t.cyan,
                       t.violet, t.magenta,   t.accent,     t.success,     t.warning,   t.orange, t.danger,   t.info,
                       t.scrim,  t.glowCyan,  t.glowViolet, t.glowMagenta, t.glowLime};
    for (const QColor &x : t.bgGradient)
        c << x;
    for (const QColor &x : t.aurora)
        c << x;
    return c;
}
} // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. Because Q_OBJECT
// stands in a .cpp, the generated theme_test.moc has to be included after the class.
class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    void setsDifferWhereTheTableSaysSo()
    {
        const AppTheme &d = AppTheme::dark();
        const AppTheme &l = AppTheme::light();
        QVERIFY(d.isDark);
        QVERIFY(!l.isDark);
        const auto dc = colours(d);
        const auto lc = colours(l);
        // 29 named colours plus 7 from bgGradient and aurora together.
        QCOMPARE(dc.size(), 36);
        // Collects each matching position instead of stopping at the first, so that a failure
        // reports on the whole list.
        QStringList same;
        for (qsizetype i = 0; i < dc.size(); ++i)
            if (dc[i] == lc[i])
                same << QString::number(i);
        // Only the contents on primary and on accent are shared: 12 and 14.
        QCOMPARE(same, QStringList({"12", "14"}));
        // rgba() packs as 0xAARRGGBB, so these values pin opacity too: glass at 0xB8 is 184 of
        // 255, about 72 %, and the scrim at 0x73 is 115, about 45 %.
        QCOMPARE(d.bg.rgba(), 0xFF070B1Au);
        QCOMPARE(l.bg.rgba(), 0xFFF4F6FAu);
        QCOMPARE(d.glass.rgba(), 0xB80D1220u);
        QCOMPARE(l.scrim.rgba(), 0x730F1422u);
        QCOMPARE(l.glowLime.rgba(), 0x4DA3E635u);
        QCOMPARE(d.deskSidebar().rgba(), 0xFF080A0Fu);
        QCOMPARE(l.deskSidebar().rgba(), 0xFFFFFFFFu);
        QCOMPARE(d.huePair(Hue::lime)[0], d.accent);
        QCOMPARE(l.huePair(Hue::neutral)[0].rgba(), 0xFF64748Bu);
        QCOMPARE(l.hueText(Hue::violet).rgba(), 0xFFA78BFAu);
        QCOMPARE(l.hueText(Hue::neutral), l.textMuted);
        QCOMPARE(l.hueText(Hue::blue), l.primary);
        QCOMPARE(KitPalette::dark().cardFill.rgba(), 0xFF11151Du);
        QCOMPARE(KitPalette::light().cardBorder.rgba(), 0xFFE4E7ECu);
    }

    void toolkitValues()
    {
        const MaterialTheme m = AppTheme::light().toMaterial();
        QVERIFY(!m.dark);
        QCOMPARE(m.selection, ColorAlpha::op(AppTheme::light().accent, 0.35));
        QCOMPARE(m.cursor, AppTheme::light().accent);
        // The unselected track has the same alpha in both sets, 0x14 or 20 of 255, but is dark ink
        // over light and white over dark.
        QCOMPARE(m.switchTrackUnselected.rgba(), 0x140F1422u);
        QCOMPARE(AppTheme::dark().toMaterial().switchTrackUnselected.rgba(), 0x14FFFFFFu);
        QCOMPARE(m.switchThumbSelected.rgba(), 0xFF0A1020u);
        QCOMPARE(m.appBarTitleFont.pixelSize(), 18);
        QCOMPARE(m.appBarTitleFont.weight(), QFont::Bold);
        QCOMPARE(m.palette.color(QPalette::Window), AppTheme::light().bg);
    }

    void alphaIsReplaced()
    {
        // The colour comes in with alpha 0x80. Multiplying by 1 would leave 128, so 255 shows that
        // the old alpha is discarded.
        QCOMPARE(ColorAlpha::op(QColor::fromRgba(0x80FF0000), 1).alpha(), 255);
        // 0.5 of 255 is 127.5, so truncating to 127 would fail here.
        QCOMPARE(ColorAlpha::op(Qt::white, 0.5).alpha(), 128);
        // Opacities outside 0 to 1 are clamped to the nearer end.
        QCOMPARE(ColorAlpha::op(Qt::white, 2).alpha(), 255);
        QCOMPARE(ColorAlpha::op(Qt::white, -1).alpha(), 0);
    }

    void contextWithoutThemeGivesTheDarkSet()
    {
        QWidget bare;
        QCOMPARE(ThemeX::th(&bare), AppTheme::dark());
        QCOMPARE(ThemeX::th(nullptr), AppTheme::dark());
        kittest::ThemedRoot root(AppThemeMode::light);
        // The child is given no theme itself; it gets the light set through its parent.
        auto *child = new QWidget(root.widget.get());
        QCOMPARE(ThemeX::th(child), AppTheme::light());
    }

    void switchBlendsOverTwoHundredMilliseconds()
    {
        kittest::ThemedRoot root(AppThemeMode::dark);
        root.host->setBlendDuration(200);
        auto *text = new AppText("x", TextVariant::body, root.widget.get());
        root.widget->show();
        QCOMPARE(text->shownColor(), AppTheme::dark().text);
        // Every step of the blend as it is shown: those between the sets show a mixed background.
        QList<qreal> between;
        // Starts true and can only fall to false, so it proves nothing unless at least one step
        // was recorded in between.
        bool mixed = true;
        QObject::connect(root.host, &ThemeHost::changed, root.widget.get(), [&] {
            const qreal d = root.host->darkness();
            // At exactly 0 or 1 the background is that of a pure set, which would wrongly clear
            // mixed.
            if (d <= 0 || d >= 1)
                return;
            between << d;
            mixed = mixed && root.host->current().bg != AppTheme::dark().bg && root.host->current().bg != AppTheme::light().bg;
        });
        // Started before setMode() so that the measured time covers the whole blend.
        QElapsedTimer clock;
        clock.start();
        root.host->setMode(AppThemeMode::light);
        // QTRY_COMPARE keeps the event loop running while it polls, which lets the blend advance;
        // a plain QCOMPARE would look only once, too early.
        QTRY_COMPARE(root.host->darkness(), 0.0);
        // Leaves 10 ms of slack below the 200 ms for timer granularity.
        QVERIFY(clock.elapsed() >= 190);
        // Rules out a host that waits and then jumps, for which mixed would still be true.
        QVERIFY(!between.isEmpty());
        QVERIFY(mixed);
        QCOMPARE(text->shownColor(), AppTheme::light().text);
        QCOMPARE(root.widget->palette().color(QPalette::Window), AppTheme::light().bg);

        // With no duration the switch is complete when the call returns, so the checks below need
        // no waiting.
        root.host->setBlendDuration(0);
        root.host->setMode(AppThemeMode::system);
        QCOMPARE(root.host->darkness(), 0.0); // the system is light until told otherwise
        // Darkness was already 0 from the light mode, so it is this flip to 1 that shows system
        // mode following the system value.
        root.host->setSystemDark(true);
        QCOMPARE(root.host->darkness(), 1.0);
    }

    void modePreference()
    {
        QTemporaryDir dir;
        Prefs::initWith(std::make_unique<QSettings>(dir.filePath("prefs.ini"), QSettings::IniFormat));
        // Nothing is stored yet, so this is the default.
        QCOMPARE(ThemeModeController().state(), AppThemeMode::dark);
        // Matching is case-sensitive: "Light" is not taken as light and falls back to dark. "Dark"
        // gives dark as well.
        for (auto [stored, mode] : {std::pair{"Dark", AppThemeMode::dark},
                                    {"system", AppThemeMode::system},
                                    {"light", AppThemeMode::light},
                                    {"Light", AppThemeMode::dark}}) {
            // The write has to finish before the next line builds a new controller, which picks up
            // the stored value.
            qmtest::wait(Prefs::set("qm.theme", QString(stored)));
            QCOMPARE(ThemeModeController().state(), mode);
        }
        ThemeModeController c;
        // Attached before set(), since the signal is expected by the time that call returns. The
        // stored value may arrive later, hence the QTRY_COMPARE for it.
        QSignalSpy spy(&c, &ThemeModeController::changed);
        c.set(AppThemeMode::system);
        QCOMPARE(c.state(), AppThemeMode::system);
        QCOMPARE(spy.size(), 1);
        QTRY_COMPARE(Prefs::get("qm.theme"), std::optional<QString>("system"));
        // Prefs is shared by the whole process, so the store is replaced before the temporary
        // folder goes away with dir.
        Prefs::initWith(nullptr);
    }

    void componentsPaintFromTheSetOfTheirTree()
    {
        // A fresh root for each mode, so the components are built under the set they are checked
        // against and no switch is involved.
        for (auto mode : {AppThemeMode::dark, AppThemeMode::light}) {
            kittest::ThemedRoot root(mode, {300, 200});
            auto *card = new GlassCard(nullptr, root.widget.get());
            card->setGeometry(10, 10, 120, 60);
            auto *button = new AppButton(
                "Go", ButtonVariant::primary, ButtonSize::md, [] {}, root.widget.get());
            button->setGeometry(150, 10, 100, 40);
            root.widget->show();
            const AppTheme &t = mode == AppThemeMode::dark ? AppTheme::dark() : AppTheme::light();
            const KitPalette &k = mode == AppThemeMode::dark ? KitPalette::dark() : KitPalette::light();
            // Points are in the component's own coordinates: (60, 30) is the centre of the 120 by
            // 60 card, and (10, 20) lies near the button's left edge at half its height.
            QCOMPARE(kittest::pixel(card, {60, 30}), k.cardFill);
            QCOMPARE(kittest::pixel(button, {10, 20}), t.primary);
        }
    }
};

QM_TEST_MAIN(ThemeTest)
#include "theme_test.moc"
