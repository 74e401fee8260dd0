/*
 * Builds one fixed set of widgets and fills it from a site's JSON, so a card can be given another
 * site without being rebuilt. The constructor creates the parts, mostly with empty texts, and ends
 * in setSite, which later updates go through as well. setSite stores the JSON, writes texts, tones
 * and chip states, then shows or hides the optional parts by the bits from partsOf. Layouts are
 * switched off during that last step, and the changed sizes are announced after it. The source
 * chips paint themselves and repaint only when their state changes.
 */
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
#include "ui/layout/virtual_list.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <cmath>

namespace qm::sites {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

// The match is exact and case-sensitive; a state other than these two words gets the neutral tone,
// so an unfamiliar one still draws.
Tone uptimeTone(const QString &state)
{
    if (state == QLatin1String("up"))
        return Tone::success;
    if (state == QLatin1String("down"))
        return Tone::danger;
    return Tone::neutral;
}

// Each part has a bit of its own, so a whole set fits in one int and can be tested with &.
enum SitePart { criticalPart = 1, seriousPart = 2, cleanPart = 4, statusPart = 8 };

} // namespace

// The clean badge needs a crawl as well as zero critical and serious counts, so a site that was
// never crawled is not shown as clean. Two critical issues, no serious ones and an uptime state
// give 1 | 8 = 9; no urgent issues, a past crawl and no uptime give 4.
int SiteCard::partsOf(const QJsonObject &site)
{
    const SiteListItem item(site);
    const auto totals = models::jcounts(site, QStringLiteral("issueTotals"));
    const bool critical = totals.value(QStringLiteral("critical")) > 0;
    const bool serious = totals.value(QStringLiteral("serious")) > 0;
    return (critical ? criticalPart : 0) | (serious ? seriousPart : 0) | (!critical && !serious && item.lastCrawlAt() ? cleanPart : 0)
        | (item.uptime() ? statusPart : 0);
}

// Every part a site can show is built once; setSite fills them and hides those its data
// lacks (a hidden part takes no room and no gap in its row, as an absent one).
SiteCard::SiteCard(QJsonObject site, QWidget *parent) : ui::GlassCard(nullptr, parent)
{
    const SiteListItem item(site);
    setVariant(ui::CardVariant::tinted);

    m_ring = new ui::ScoreRing(item.healthScore(), 64, 6);
    m_name = (new AppText(QString(), TextVariant::heading))->setMaxLines(1);
    m_domain = (new AppText(QString(), TextVariant::caption))->setMuted()->setMaxLines(1);
    auto *texts = new ui::VCol({m_name, m_domain}, 3);
    m_critical = new ui::AppBadge(QString(), Tone::danger);
    m_serious = new ui::AppBadge(QString(), Tone::serious);
    // This text holds no count, so it is set once here; setSite only shows or hides the badge.
    m_clean = new ui::AppBadge(Text::tr(QStringLiteral("sites.clean")), Tone::success);
    auto *badges = new ui::HRow({m_critical, m_serious, m_clean}, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    auto *column = new ui::VCol({texts, badges}, 4);
    auto *chevron = new ui::IconView(ui::Icon("chevron_right"), 20, &AppTheme::textFaint);
    auto *top = new ui::HRow({m_ring, column, chevron}, 14, ui::CrossAxis::center);
    top->setFill(column);

    const std::optional<QString> uptime = item.uptime();
    m_dot = new ui::Dot(uptime ? uptimeTone(*uptime) : Tone::neutral, true);
    m_uptime = (new AppText(QString(), TextVariant::caption))->setMuted();
    m_status = new ui::HRow({m_dot, m_uptime}, 5);
    m_gsc = new SourceChip(QStringLiteral("GSC"), false);
    m_ga4 = new SourceChip(QStringLiteral("GA4"), false);
    m_gbp = new SourceChip(QStringLiteral("GBP"), false);
    m_repo = new SourceChip(QStringLiteral("Git"), false);
    auto *chips = new ui::HRow({m_gsc, m_ga4, m_gbp, m_repo}, 4);
    m_crawl = (new AppText(QString(), TextVariant::caption))->setFaint()->setMaxLines(1);
    // Takes the spare width of the row, which pushes the last crawl to the far end.
    auto *spacer = new QWidget;
    auto *row = new ui::HRow({m_status, chips, spacer, m_crawl}, 10, ui::CrossAxis::center);
    row->setFill(spacer);
    // A line across the card with 10 of space below it, 12 below the top row.
    auto *footer = new ui::VCol({new ui::AppDivider(0), row}, 10);

    setChild(new ui::VCol({top, footer}, 12));
    // The id is read from m_site at the moment of the tap, so after setSite the card opens the
    // site it shows now.
    setOnTap([this] { screens::open(this, Routes::site(SiteListItem(m_site).id())); });
    // Has to come last: setSite writes to every widget made above, and the JSON is moved away
    // here, after its last use in the constructor.
    setSite(std::move(site));
}

void SiteCard::setSite(QJsonObject site)
{
    m_site = std::move(site);
    const SiteListItem item(m_site);
    const std::optional<double> score = item.healthScore();
    setHue(screens::scoreHue(score, Hue::neutral));
    // Both sides are optionals, so two missing scores count as equal and the ring is left alone.
    if (m_ring->score() != score)
        m_ring->setScore(score);
    m_name->setText(item.name());
    m_domain->setText(item.domain());

    const auto totals = models::jcounts(m_site, QStringLiteral("issueTotals"));
    const qint64 critical = totals.value(QStringLiteral("critical"));
    const qint64 serious = totals.value(QStringLiteral("serious"));
    const std::optional<QString> crawledAt = item.lastCrawlAt();
    // A count of zero leaves the badge's old text in place; that text is not seen, because the
    // same count hides the badge below.
    if (critical > 0)
        m_critical->setText(screens::severityCountText(critical, QStringLiteral("critical")));
    if (serious > 0)
        m_serious->setText(screens::severityCountText(serious, QStringLiteral("serious")));

    const std::optional<QString> uptime = item.uptime();
    // Without an uptime state the dot and its text keep their former values, and the row holding
    // them is hidden below.
    if (uptime) {
        const QString value = *uptime;
        if (m_dot->tone() != uptimeTone(value))
            m_dot->setTone(uptimeTone(value));
        // The state is captured by value because the function is handed over to the text and must
        // not depend on this call's locals.
        m_uptime->setText(Text::of([value] { return i18n::trOr(QStringLiteral("monitors.status.") + value, value); }));
    }
    m_gsc->setConnected(item.gsc());
    m_ga4->setConnected(item.ga4());
    m_gbp->setConnected(item.gbp());
    m_repo->setConnected(item.repo());
    m_crawl->setText(crawledAt ? Text::of([at = *crawledAt] { return format::fmtAgo(at); })
                               : Text::tr(QStringLiteral("sites.neverCrawled")));

    // Showing a part lays out every row from it up to the card at once: the rows wait
    // until all parts are set, and the card is laid out once.
    const QList<QLayout *> layouts = findChildren<QLayout *>();
    for (QLayout *l : layouts)
        l->setEnabled(false);
    // Read from the stored JSON with the same rules that callers of partsOf get, so cards with
    // equal values show the same parts.
    const int parts = partsOf(m_site);
    ui::setPartShown(m_critical, parts & criticalPart);
    ui::setPartShown(m_serious, parts & seriousPart);
    ui::setPartShown(m_clean, parts & cleanPart);
    ui::setPartShown(m_status, parts & statusPart);
    for (QLayout *l : layouts)
        l->setEnabled(true);

    // The containers' sizes are cached along the way up; the grid measures the card at once.
    for (QWidget *w : findChildren<QWidget *>())
        w->updateGeometry();
    // findChildren returns descendants only, so the card has to announce its own new size
    // separately, after those inside it.
    updateGeometry();
    notifyAccessibleText();
}

SourceChip::SourceChip(QString label, bool connected, QWidget *parent)
    : ui::KitWidget(parent), m_label(std::move(label)), m_connected(connected)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SourceChip::chipFont() const { return ui::fonts::font(ui::fonts::sansFamily(), 10, 600); }

QSize SourceChip::sizeHint() const
{
    // Adds 12 to the text width, 6 on each side as the label is centred, and rounds up so that the
    // text is not cut: 21.3 gives 33.3, thus 34.
    const qreal w = QFontMetricsF(chipFont()).horizontalAdvance(m_label) + 12;
    return {int(std::ceil(w)), 18};
}

// A repaint is enough here: the width depends on the label alone, so the chip's size stays the
// same.
void SourceChip::setConnected(bool connected)
{
    if (connected == m_connected)
        return;
    m_connected = connected;
    update();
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
    // The outline was turned off for the background; text is drawn with the pen, so it needs a
    // colour again.
    p.setPen(m_connected ? t.cyan : t.textFaint);
    p.drawText(rect(), Qt::AlignCenter, m_label);
}

} // namespace qm::sites
