/*
 * Lists the organisation's reports as cards, each labelled with its site. The cards are built from
 * the reports, while the site names come from a second source that may arrive earlier or later.
 * When the names change, the id-to-domain map is replaced and the body is built again, so a card
 * first made without its site badge gains it then. Opening and sharing run as detached tasks that
 * hold only copied strings and so do not depend on the card.
 */
#include "features/more/reports_screen.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/list_memo.h"
#include "core/state/watcher.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "features/shared/site_share.h"
#include "ui/brand/brand_parts.h"
#include "ui/icon.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPainter>

namespace qm {

namespace {

// The 40-square tile with the primary colour at 12 % behind a document icon.
class DocTile : public ui::KitWidget {
public:
    DocTile() { setFixedSize(40, 40); }

protected:
    // The colours are read at each paint, so a change of theme needs no more than a repaint.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(ColorAlpha::op(th().primary, 0.12));
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        ui::paintIcon(&p, QRectF(rect()), ui::Icon("description"), 20, th().primary);
    }
};

QWidget *reportCard(const QJsonObject &report, const QString &site)
{
    const QString title = models::js(report, QStringLiteral("title"));
    const QString url = models::js(report, QStringLiteral("url"));
    const qint64 days = Report(report).days();
    // Kept as the raw value and formatted inside the text function below, so the line can be made
    // again, in another language for instance, without the report.
    const QJsonValue created = report.value(QStringLiteral("createdAt"));

    QList<QWidget *> meta;
    // An empty name means the site is not known, and the badge is left out rather than drawn
    // blank.
    if (!site.isEmpty())
        meta << new ui::AppBadge(site, Tone::neutral);
    meta << (new ui::AppText(ui::Text::of([days, created] {
                                 return i18n::tr(QStringLiteral("reports.days"), {{QStringLiteral("count"), days}}) + QStringLiteral(" · ")
                                     + format::fmtDate(created);
                             }),
                             ui::TextVariant::caption))
                ->setMuted()
                ->setMaxLines(1);
    auto *metaRow = new ui::HRow(meta, 6, ui::CrossAxis::center);
    // The caption is added in every case and comes last, so last() is valid with or without a
    // badge, and it is the caption that takes the spare width.
    metaRow->setFill(meta.last());
    auto *texts =
        new ui::VCol({(new ui::AppText(title, ui::TextVariant::label))->setWeight(ui::TextWeight::semibold)->setMaxLines(2), metaRow}, 2);
    // Made up front, so the share action keeps one string and not the whole report.
    const QString shareText = site_share::shareText(report);
    auto *share =
        new ui::Tappable(new ui::IconView(ui::Icon("share"), 20, &AppTheme::textMuted), ui::Text::tr(QStringLiteral("reports.share")),
                         [shareText] { async::detach(site_share::shareThroughPlatform(shareText), QStringLiteral("reports")); });
    auto *row = new ui::HRow({new DocTile, texts, share}, 12, ui::CrossAxis::center);
    // The texts take the width left by the tile and the share icon, which keeps the icon at the
    // card's far edge.
    row->setFill(texts);
    auto *card = new ui::GlassCard(row);
    card->setHue(Hue::cyan)->setOnTap([url] { async::detach(links::openWeb(url), QStringLiteral("reports")); });
    return card;
}

} // namespace

namespace reports_screen {
QHash<QString, QString> domainsById(const providers::Rows &sites)
{
    QHash<QString, QString> out;
    out.reserve(sites.size());
    for (int i = 0; i < sites.size(); ++i) {
        // The check makes the first row of a repeated id win, as insert() alone would replace it:
        // rows 7 with a and 7 with b keep a.
        const QString id = sites.firstText(i, {QLatin1String("id")});
        if (!out.contains(id))
            out.insert(id, sites.firstText(i, {QLatin1String("domain")}));
    }
    return out;
}

// The missing site id is tested first, so an organisation-wide report has its label even before
// the site list has loaded. An id the map lacks gives an empty string, for which reportCard()
// draws no badge.
QString siteName(const std::optional<QString> &siteId, const std::optional<QHash<QString, QString>> &domains)
{
    if (!siteId)
        return i18n::tr(QStringLiteral("reports.portfolio"));
    if (!domains)
        return {};
    return domains->value(*siteId);
}
} // namespace reports_screen

ReportsScreen::ReportsScreen(QWidget *parent)
    : ui::AppScreen(
        {.title = ui::Text::tr(QStringLiteral("reports.title")), .onRefresh = [] { screens::startRefresh(providers::reportsProvider); }},
        {}, parent)
{
    addChild((new ui::AppText(ui::Text::tr(QStringLiteral("reports.text")), ui::TextVariant::body))->setMuted());
    // The builder reads m_domains each time it runs, so calling rebuild() on the body is enough to
    // bring in new names.
    m_body = new screens::CellBody<providers::Maps>(
        providers::reportsProvider,
        [this](const providers::Maps &reports) -> QWidget * {
            // An empty list is a loaded result. The skeleton in the last argument stands for the
            // time before there is one.
            if (reports.isEmpty()) {
                ui::EmptyState::Options o{.icon = ui::Icon("description"),
                                          .title = ui::Text::tr(QStringLiteral("reports.empty")),
                                          .text = ui::Text::tr(QStringLiteral("reports.emptyText"))};
                return new ui::EmptyState(o);
            }
            QList<QWidget *> cards;
            for (const QJsonObject &r : reports)
                cards << reportCard(r, reports_screen::siteName(Report(r).siteId(), m_domains));
            return new ui::VCol(cards, 16);
        },
        [] { return new ui::SkeletonList(5, 84); });
    addChild(m_body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/reports"), ui::Text::tr(QStringLiteral("reports.createWeb")))}, 0));

    // The site names arrive when they do; the reports are not loaded again for them.
    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::sitesProvider, [this](const state::AsyncValue<providers::Rows> &v) {
        // Stays empty while the provider has no value, whether it is loading or has failed.
        std::optional<providers::Rows> sites;
        if (v.hasValue())
            sites = v.value();
        // Skips calls that bring nothing new. A first call without a value equals the empty member
        // and rebuilds nothing.
        if (sites == m_sites)
            return;
        m_sites = sites;
        // Static, so the map can outlive the page and be used again when the page is next opened
        // with the same site list.
        static ListMemo<providers::Rows, QHash<QString, QString>> domains;
        m_domains = sites ? std::optional(domains.of(*sites, reports_screen::domainsById)) : std::nullopt;
        // Must come after m_domains is set, since the builder reads it.
        m_body->rebuild();
    });
}

} // namespace qm
