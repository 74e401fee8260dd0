/*
 * Builds the header and the rows of a keyword gap table. A row is either a wide line with columns
 * or a narrow stack of keyword, one line of figures and buttons, chosen by the input's wide flag.
 * The header and the wide row are separate widgets that line up only because they use the same
 * fixed action width, column shares, spacing and side margins. The functions keep no state; clicks
 * go back through the callbacks in the input, with the keyword as argument.
 */
#include "features/sites/gap_row.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "ui/layout/app_divider.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <cmath>

namespace qm::sites {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// Used by both gapHeader and the wide gapRow; it must hold the two buttons side by side.
constexpr int kActionsWidth = 320;

ui::ColorRef kdColor(KdShade shade)
{
    switch (shade) {
    case KdShade::easy: return &AppTheme::success;
    case KdShade::medium: return &AppTheme::warning;
    case KdShade::hard: return &AppTheme::danger;
    // Leaves the switch for the faint colour below, which also catches a value outside the enum.
    case KdShade::none: break;
    }
    return &AppTheme::textFaint;
}

QString bestText(const QJsonObject &gap)
{
    const auto best = models::jsn(gap, QStringLiteral("bestPosition"));
    return best ? *best : format::absent;
}

// The callbacks are copied into the buttons, so the input need not outlive this call. They are
// invoked without a check for being set.
QWidget *actions(const GapRowInput &in)
{
    const QString keyword = models::js(in.gap, QStringLiteral("keyword"));
    auto *idea = new ui::AppButton(Text::tr(in.done ? QStringLiteral("competitors.ideaDone") : QStringLiteral("competitors.idea")),
                                   ui::ButtonVariant::ghost, ui::ButtonSize::sm);
    idea->setIcon(ui::Icon(in.done ? "check" : "lightbulb_outline"));
    // A finished idea keeps its place with a check mark and another label, but is disabled and
    // gets no handler. The write button is not affected by this.
    if (in.done)
        idea->setDisabled(true);
    else
        idea->setOnPressed([f = in.onIdea, keyword] { f(keyword); });
    auto *write = new ui::AppButton(Text::tr(QStringLiteral("competitors.write")), ui::ButtonVariant::primary, ui::ButtonSize::sm,
                                    [f = in.onWrite, keyword] { f(keyword); });
    write->setIcon(ui::Icon("bolt"));
    return new ui::HRow({idea, write}, 4, ui::CrossAxis::center, ui::MainAxis::end);
}

AppText *cell(Text text, bool end)
{
    auto *t = new AppText(std::move(text), TextVariant::body);
    t->setMaxLines(1);
    if (end)
        t->setAlign(Qt::AlignRight);
    return t;
}

} // namespace

QString kdText(const QJsonObject &gap)
{
    const auto kd = models::jn(gap, QStringLiteral("kd"));
    // Rounds for display only, halves away from zero: 29.5 reads "30". A missing value gives the
    // shared absent mark instead of 0.
    return kd ? QString::number(qint64(std::llround(*kd))) : format::absent;
}

KdShade kdShade(const QJsonObject &gap)
{
    const auto kd = models::jn(gap, QStringLiteral("kd"));
    if (!kd)
        return KdShade::none;
    // Compares the unrounded value, so 29.6 is still easy although kdText prints "30". The upper
    // bounds are exclusive: 30 is medium and 60 is hard.
    return *kd < 30 ? KdShade::easy : *kd < 60 ? KdShade::medium : KdShade::hard;
}

QWidget *gapHeader()
{
    const auto h = [](const char *key, bool end) {
        return cell(Text::tr(QString::fromLatin1(key)), end)
            ->setFaint()
            ->setSize(11.5)
            ->setWeight(ui::TextWeight::semibold)
            ->setLetterSpacing(0.3);
    };
    auto *keyword = h("competitors.col.keyword", false);
    auto *volume = h("competitors.col.volume", true);
    auto *kd = h("competitors.col.kd", true);
    auto *best = h("competitors.col.best", true);
    // An untitled column as wide as the buttons, so that the titles before it sit above their
    // values.
    auto *space = new QWidget;
    space->setFixedWidth(kActionsWidth);
    auto *row = new ui::HRow({keyword, volume, kd, best, space}, 12, ui::CrossAxis::center);
    // These shares, like the spacing of 12 and the side margins of 16, are repeated in gapRow;
    // change them in both places or the columns drift apart.
    row->setFill(keyword, 5)->setFill(volume, 2)->setFill(kd, 2)->setFill(best, 2);
    row->setContentsMargins(16, 12, 16, 8);
    return row;
}

QWidget *gapRow(const GapRowInput &in)
{
    const QString keyword = models::js(in.gap, QStringLiteral("keyword"));
    const std::optional<double> volume = models::jn(in.gap, QStringLiteral("volume"));
    QWidget *line = nullptr;
    if (in.wide) {
        auto *word = cell(keyword, false)->setWeight(ui::TextWeight::semibold);
        auto *vol = cell(Text::of([volume] { return format::fmtNumber(volume); }), true);
        auto *kd = cell(kdText(in.gap), true)->setColor(kdColor(kdShade(in.gap)));
        auto *best = cell(QStringLiteral("#") + bestText(in.gap), true);
        // Without write rights an empty widget takes the place of the buttons, because dropping it
        // would widen the other columns and break the match with the header.
        QWidget *acts = in.canWrite ? actions(in) : new QWidget;
        acts->setFixedWidth(kActionsWidth);
        auto *row = new ui::HRow({word, vol, kd, best, acts}, 12, ui::CrossAxis::center);
        row->setFill(word, 5)->setFill(vol, 2)->setFill(kd, 2)->setFill(best, 2);
        line = row;
    } else {
        // Worked out before the closure, which then holds finished strings; the volume stays a
        // number and is formatted when the text is made.
        const QString kd = kdText(in.gap);
        const QString best = bestText(in.gap);
        QList<QWidget *> parts{(new AppText(keyword, TextVariant::body))->setWeight(ui::TextWeight::semibold),
                               (new AppText(Text::of([volume, kd, best] {
                                                return i18n::tr(QStringLiteral("competitors.gapMeta"),
                                                                {{QStringLiteral("volume"), format::fmtNumber(volume)},
                                                                 {QStringLiteral("kd"), kd},
                                                                 {QStringLiteral("best"), best}});
                                            }),
                                            TextVariant::body))
                                   ->setMuted()
                                   ->setSize(12)};
        // The stacked form has no columns to keep aligned, so here the buttons are simply omitted.
        if (in.canWrite)
            parts << actions(in);
        line = new ui::VCol(parts, 4);
    }
    // The padding goes on the inner line, not on the outer column, so the divider above it is not
    // indented with the text.
    line->setContentsMargins(16, 10, 16, 10);
    return new ui::VCol({new ui::AppDivider(0), line}, 0);
}

} // namespace qm::sites
