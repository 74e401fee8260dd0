/*
 * Turns the billing document into a column of cards for plan, usage and features. The functions in
 * `more` hold the rules for percentages, colours and wording, and the widget builders below lay
 * out their results. The cell builds from billingProvider, while the organisation's name comes
 * from the auth state through a watcher and is kept in m_orgName. A change in either source builds
 * the column again.
 */
#include "features/more/billing_screen.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/charts/sparkline.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPainter>

namespace qm {

namespace more {

// The share used, held to the bar's range: 45 of 60 gives 75, and 130 of 100 gives 100 rather than
// 130.
double usagePercent(double used, double limit)
{
    // The negated comparison catches a NaN limit as well as zero and negative ones, so the
    // division below never sees them.
    if (!(limit > 0))
        return 0;
    return std::clamp(used / limit * 100, 0.0, 100.0);
}

// Returns a pointer to a member of AppTheme, not a colour, so the colour can be looked up in
// whichever theme is current. The higher bound is tested first: 90 is danger, 89.9 is warning,
// 69.9 is primary.
QColor AppTheme::*usageColor(double percent)
{
    if (percent >= 90)
        return &AppTheme::danger;
    if (percent >= 70)
        return &AppTheme::warning;
    return &AppTheme::primary;
}

QString billingStatus(const QJsonObject &doc)
{
    const Billing billing(doc);
    QString status;
    // Expiry is tested first, since an expired plan that still has a date would otherwise read as
    // renewing. A plan with no date reads as free.
    if (billing.expired())
        status = i18n::tr(QStringLiteral("billing.expired"));
    else if (const auto expires = billing.expiresAt(); !expires)
        status = i18n::tr(QStringLiteral("billing.freePlan"));
    else
        status = i18n::tr(QStringLiteral("billing.renews"),
                          {{QStringLiteral("date"), format::fmtDate(*expires, {.longMonth = true, .year = true})}});
    // The period becomes the end of a translation key, so an empty one is skipped: it would ask
    // for a key that ends in a dot.
    if (const auto period = billing.period(); period && !period->isEmpty())
        status += QStringLiteral(" · ") + i18n::tr(QStringLiteral("billing.period.") + *period);
    return status;
}

// A kind without a translation shows under its raw name, so an unfamiliar quota still gets a
// label.
QString usageKindLabel(const QString &kind)
{
    const QString key = QStringLiteral("billing.kind.") + kind;
    return I18n::has(key) ? i18n::tr(key) : kind;
}

} // namespace more

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// One quota's block; from the second on a divider line above it.
class UsageBlock : public QWidget {
public:
    UsageBlock(QWidget *content, bool divided) : m_divided(divided)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_divided)
            return;
        QPainter p(this);
        // Drawn from x 0 across the full width, outside the 12-pixel margins that hold the
        // content. The colour is read at paint time, so a repaint picks up the current theme.
        p.fillRect(QRectF(0, 0, width(), 1), ThemeX::th(this).line);
    }

private:
    bool m_divided;
};

QWidget *usageBlock(const QJsonObject &row, bool divided)
{
    const QString kind = models::textOf(row.value(QStringLiteral("kind")));
    const auto used = models::jn(row, QStringLiteral("used"));
    const auto limit = models::jn(row, QStringLiteral("limit"));
    auto *label = new AppText(more::usageKindLabel(kind), TextVariant::label);
    auto *figures =
        (new AppText(format::fmtNumber(used) + QStringLiteral(" / ") + format::fmtNumber(limit), TextVariant::caption))->setMuted();
    auto *top = new ui::HRow({label, figures}, 8, ui::CrossAxis::center);
    top->setFill(label);
    // A missing figure counts as 0 here, so an absent limit gives 0 percent: an empty bar in the
    // primary colour.
    const double percent = more::usagePercent(used.value_or(0), limit.value_or(0));
    auto *bar = new ui::ProgressBar(percent, more::usageColor(percent), 100, 6);
    return new UsageBlock(new ui::VCol({top, bar}, 6), divided);
}

QWidget *body(const QJsonObject &doc, const QString &orgName)
{
    const Billing billing(doc);
    auto *name = new AppText(orgName, TextVariant::heading);
    auto *status = (new AppText(more::billingStatus(doc), TextVariant::caption))->setMuted();
    auto *texts = new ui::VCol({name, status}, 2);
    auto *planRow = new ui::HRow({texts, new ui::PlanBadge(models::js(doc, QStringLiteral("plan")))}, 12, ui::CrossAxis::center);
    planRow->setFill(texts);
    QList<QWidget *> blocks{new ui::GlassCard(planRow)};
    if (billing.expired()) {
        auto *warn = new ui::GlassCard(new AppText(Text::tr(QStringLiteral("billing.expiredText")), TextVariant::caption));
        warn->setVariant(ui::CardVariant::outline)->setHue(Hue::warning);
        blocks << warn;
    }
    blocks << new AppText(Text::tr(QStringLiteral("billing.usage")), TextVariant::heading);
    QList<QWidget *> rows;
    // The list is still empty when the first block is built, so that block gets no divider and
    // each later one does.
    for (const QJsonObject &row : billing.rows())
        rows << usageBlock(row, !rows.isEmpty());
    auto *usage = new ui::GlassCard(new ui::VCol(rows, 0));
    // The blocks bring their own margins; padding on the card as well would keep the divider lines
    // from its edges.
    usage->setPadded(false);
    blocks << usage;
    const QJsonObject features = billing.features();
    // A flag that is missing or not a boolean counts as off: its badge still shows, in the neutral
    // tone.
    const auto on = [&](const char *key) { return features.value(QLatin1String(key)).toBool(false) ? Tone::success : Tone::neutral; };
    const qint64 orgs = models::ji(features, QStringLiteral("orgs"));
    blocks << new ui::HRow({new ui::AppBadge(Text("API"), on("apiAccess")), new ui::AppBadge(Text("White-label"), on("whiteLabel")),
                            new ui::AppBadge(Text::tr(QStringLiteral("billing.orgs"), {{QStringLiteral("count"), orgs}}), Tone::neutral)},
                           6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *note = new ui::GlassCard((new AppText(Text::tr(QStringLiteral("billing.manageNote")), TextVariant::caption))->setMuted());
    note->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
    blocks << note;
    return new ui::VCol(blocks, 16);
}

} // namespace

BillingScreen::BillingScreen(QWidget *parent)
    : ui::AppScreen(
        {.title = Text::tr(QStringLiteral("billing.title")), .onRefresh = [] { screens::startRefresh(providers::billingProvider); }}, {},
        parent)
{
    // The builder reads m_orgName each time it runs, so a rebuild is enough to show a new name.
    auto *cell = new screens::CellBody<providers::Map>(
        providers::billingProvider, [this](const providers::Map &doc) { return body(doc, m_orgName); },
        [] { return new ui::SkeletonList(4, 70); });
    addChild(cell);
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this, cell](const state::AsyncValue<AuthState> &v) {
        const AuthState auth = v.valueOr(AuthState::initial());
        const QString name = auth.org ? OrgSummary(*auth.org).name() : QString();
        // The auth state can change while the name stays the same, and such a change needs no
        // rebuild. Without an organisation the name is empty.
        if (name == m_orgName)
            return;
        // Set before rebuild(), which runs the builder that reads it.
        m_orgName = name;
        cell->rebuild();
    });
}

} // namespace qm
