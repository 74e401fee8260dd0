#include "features/sites/site_card.h"
#include "core/api/models.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "features/shared/site_visuals.h"
#include "ui/charts/score_ring.h"
#include "ui/fonts.h"
#include "ui/icon.h"
#include "ui/layout/app_divider.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace qm::sites {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

QWidget *badgesOf(const QJsonObject &site)
{
    const auto totals = models::jcounts(site, QStringLiteral("issueTotals"));
    const qint64 critical = totals.value(QStringLiteral("critical"));
    const qint64 serious = totals.value(QStringLiteral("serious"));
    QList<QWidget *> badges;
    if (critical > 0)
        badges << screens::severityCountBadge(critical, QStringLiteral("critical"), Tone::danger);
    if (serious > 0)
        badges << screens::severityCountBadge(serious, QStringLiteral("serious"), Tone::serious);
    if (critical == 0 && serious == 0 && SiteListItem(site).lastCrawlAt())
        badges << new ui::AppBadge(Text::tr(QStringLiteral("sites.clean")), Tone::success);
    return new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
}

QWidget *topRow(const QJsonObject &site)
{
    const SiteListItem item(site);
    auto *ring = new ui::ScoreRing(item.healthScore(), 64, 6);
    auto *name = (new AppText(item.name(), TextVariant::heading))->setMaxLines(1);
    auto *domain = (new AppText(item.domain(), TextVariant::caption))->setMuted()->setMaxLines(1);
    auto *texts = new ui::VCol({name, domain}, 3);
    auto *column = new ui::VCol({texts, badgesOf(site)}, 4);
    auto *chevron = new ui::IconView(ui::Icon("chevron_right"), 20, &AppTheme::textFaint);
    auto *row = new ui::HRow({ring, column, chevron}, 14, ui::CrossAxis::center);
    row->setFill(column);
    return row;
}

Tone uptimeTone(const QString &state)
{
    if (state == QLatin1String("up"))
        return Tone::success;
    if (state == QLatin1String("down"))
        return Tone::danger;
    return Tone::neutral;
}

QWidget *footerRow(const QJsonObject &site)
{
    const SiteListItem item(site);
    QList<QWidget *> parts;
    if (const auto state = item.uptime()) {
        const QString value = *state;
        auto *dot = new ui::Dot(uptimeTone(value), true);
        auto *label = (new AppText(Text::of([value] { return i18n::trOr(QStringLiteral("monitors.status.") + value, value); }),
                                   TextVariant::caption))
                          ->setMuted();
        auto *status = new ui::HRow({dot, label}, 5);
        parts << status;
    }
    auto *chips = new ui::HRow({new SourceChip(QStringLiteral("GSC"), item.gsc()), new SourceChip(QStringLiteral("GA4"), item.ga4()),
                                new SourceChip(QStringLiteral("GBP"), item.gbp()), new SourceChip(QStringLiteral("Git"), item.repo())},
                               4);
    parts << chips;
    const auto crawledAt = item.lastCrawlAt();
    auto *crawl = (new AppText(crawledAt ? Text::of([at = *crawledAt] { return format::fmtAgo(at); })
                                         : Text::tr(QStringLiteral("sites.neverCrawled")),
                               TextVariant::caption))
                      ->setFaint()
                      ->setMaxLines(1);
    auto *spacer = new QWidget;
    parts << spacer << crawl;
    auto *row = new ui::HRow(parts, 10, ui::CrossAxis::center);
    row->setFill(spacer);
    // A line across the card with 10 of space below it, 12 below the top row.
    return new ui::VCol({new ui::AppDivider(0), row}, 10);
}

} // namespace

SiteCard::SiteCard(QJsonObject site, QWidget *parent) : ui::GlassCard(nullptr, parent), m_site(std::move(site))
{
    const SiteListItem item(m_site);
    setVariant(ui::CardVariant::tinted);
    setHue(screens::scoreHue(item.healthScore(), Hue::neutral));
    setChild(new ui::VCol({topRow(m_site), footerRow(m_site)}, 12));
    const QString id = item.id();
    setOnTap([this, id] { screens::open(this, Routes::site(id)); });
}

SourceChip::SourceChip(QString label, bool connected, QWidget *parent)
    : ui::KitWidget(parent), m_label(std::move(label)), m_connected(connected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SourceChip::chipFont() const { return ui::fonts::font(ui::fonts::sansFamily(), 10, 600); }

QSize SourceChip::sizeHint() const
{
    const qreal w = QFontMetricsF(chipFont()).horizontalAdvance(m_label) + 12;
    return {int(std::ceil(w)), 18};
}

void SourceChip::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTheme &t = th();
    const QColor fill = m_connected ? ColorAlpha::op(t.cyan, t.isDark ? 0.16 : 0.14) : ColorAlpha::op(t.text, 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 5, 5);
    p.setFont(chipFont());
    p.setPen(m_connected ? t.cyan : t.textFaint);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

} // namespace qm::sites
