// Renders every component of the kit in both themes into PNG files for people to look at.
#include "kit_test_support.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/tiles.h"
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace qm;
using namespace qm::ui;

namespace {

class Page : public QWidget {
public:
    using QWidget::QWidget;
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), KitPalette::of(this).pageBg);
    }
};

QWidget *label(const QString &text) { return new AppText(text, TextVariant::mono); }

void fill(QVBoxLayout *col)
{
    col->addWidget(label("Text styles"));
    for (auto v : {TextVariant::hero, TextVariant::display, TextVariant::title, TextVariant::heading,
                   TextVariant::body, TextVariant::label, TextVariant::caption, TextVariant::mono})
        col->addWidget(new AppText("Quillmor görünürlük 1234", v));
    col->addWidget((new AppText("Muted body text that is long enough to wrap onto a second line when the column is narrow.",
                                TextVariant::body))->setMuted());
    col->addWidget((new AppText("One line cut with an ellipsis because it is far too long for this column width.",
                                TextVariant::body))->setMaxLines(1)->setFaint());

    col->addWidget(label("Buttons"));
    auto noop = [] {};
    QList<QWidget *> row1;
    for (auto v : {ButtonVariant::primary, ButtonVariant::accent, ButtonVariant::aurora, ButtonVariant::secondary,
                   ButtonVariant::ghost, ButtonVariant::danger})
        row1 << new AppButton("Save", v, ButtonSize::md, noop);
    col->addWidget(new HRow(row1, 8, CrossAxis::center, MainAxis::start, true));
    QList<QWidget *> row2;
    row2 << (new AppButton("Large", ButtonVariant::accent, ButtonSize::lg, noop))->setIcon("bolt");
    row2 << (new AppButton("Busy", ButtonVariant::primary, ButtonSize::md, noop))->setBusy(true)->setTrailingIcon("arrow_forward");
    row2 << (new AppButton("Small", ButtonVariant::aurora, ButtonSize::sm, noop))->setTrailingIcon("arrow_forward");
    row2 << new AppButton("Disabled", ButtonVariant::secondary, ButtonSize::sm);
    col->addWidget(new HRow(row2, 8, CrossAxis::center, MainAxis::start, true));

    col->addWidget(label("Badges, dots, tiles"));
    QList<QWidget *> row3;
    for (auto t : {Tone::brand, Tone::accent, Tone::success, Tone::warning, Tone::serious, Tone::danger, Tone::info,
                   Tone::neutral, Tone::violet, Tone::magenta})
        row3 << new AppBadge("badge", t);
    row3 << new AppBadge("LARGE", Tone::success, true);
    row3 << new Dot(Tone::success, true) << new Dot(Tone::danger) << new Dot(Tone::warning, true);
    col->addWidget(new HRow(row3, 6, CrossAxis::center, MainAxis::start, true));
    QList<QWidget *> row4;
    for (auto h : {Hue::cyan, Hue::violet, Hue::magenta, Hue::lime, Hue::blue, Hue::danger, Hue::warning,
                   Hue::success, Hue::neutral})
        row4 << new SoftTile(h, "insights");
    col->addWidget(new HRow(row4, 6, CrossAxis::center, MainAxis::start, true));
    QList<QWidget *> row5;
    for (auto h : {Hue::cyan, Hue::violet, Hue::magenta, Hue::lime, Hue::blue, Hue::danger})
        row5 << new HueTile(h, 44, "auto_awesome", 22);
    col->addWidget(new HRow(row5, 6));

    col->addWidget(label("Cards"));
    col->addWidget(GlassCard::column({new AppText("Glass card", TextVariant::heading),
                                      (new AppText("Padded, radius 12", TextVariant::body))->setMuted()}));
    auto *outline = GlassCard::column({new AppText("Outline card, danger hue", TextVariant::label)}, 8, Hue::danger,
                                      {}, CardVariant::outline);
    col->addWidget(outline);
    auto *tap = GlassCard::column({new AppText("Tappable card (hovered)", TextVariant::label)}, 8, Hue::cyan, [] {});
    col->addWidget(tap);
}

} // namespace

class KitSheetTest : public QObject {
    Q_OBJECT
private slots:
    void render_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("dark") << int(AppThemeMode::dark);
        QTest::newRow("light") << int(AppThemeMode::light);
    }
    void render()
    {
        QFETCH(int, mode);
        kittest::loadFonts();
        Page page;
        auto *host = new ThemeHost(&page, AppThemeMode(mode));
        host->setBlendDuration(0);
        auto *col = new QVBoxLayout(&page);
        col->setContentsMargins(24, 24, 24, 24);
        col->setSpacing(12);
        fill(col);
        col->addStretch(1);
        page.resize(560, page.heightForWidth(560) > 0 ? page.heightForWidth(560) : 1400);
        page.show();
        QCoreApplication::processEvents();
        const QString dir = qEnvironmentVariable("QM_KIT_SHEET_DIR", QDir::tempPath());
        QDir().mkpath(dir);
        const QString path = dir + "/kit-" + QTest::currentDataTag() + ".png";
        QVERIFY(page.grab().save(path));
        qInfo() << "wrote" << path;
    }
};

QTEST_MAIN(KitSheetTest)
#include "kit_sheet_test.moc"
