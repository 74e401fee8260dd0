#include "features/sites/issue_list.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/slot.h"
#include "ui/brand/brand_parts.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm::sites {

namespace {

using ui::Text;

} // namespace

const QStringList &severityCodes()
{
    static const QStringList codes{QStringLiteral("critical"), QStringLiteral("serious"), QStringLiteral("warning"),
                                   QStringLiteral("info")};
    return codes;
}

QList<QJsonObject> filterIssues(const QJsonObject &site, const QString &filter)
{
    QList<QJsonObject> out;
    for (const QJsonObject &g : models::jl(site, QStringLiteral("issues")))
        if (filter == QLatin1String("all") || models::js(g, QStringLiteral("severity")) == filter)
            out << g;
    return out;
}

ui::AppListItem *issueGroupRow(const IssueGroup &group, const QString &siteId, QWidget *context)
{
    return new ui::AppListItem({.title = group.title(),
                                .subtitle = group.hint(),
                                .hue = Hue::cyan,
                                .leading = new ui::SeverityDot(group.severity()),
                                .trailing = new ui::AppBadge(QString::number(group.count()), Tone::neutral),
                                .onTap = [context, path = Routes::issue(siteId, group.code())] { screens::open(context, path); }});
}

IssueList::IssueList(QString siteId, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("issues.title")),
                     .onRefresh = [siteId] { screens::startRefresh(providers::siteProvider(siteId)); }},
                    {}, parent),
      m_siteId(std::move(siteId))
{
    m_filterSlot = new screens::Slot;
    m_body = new screens::CellBody<providers::Map>(
        providers::siteProvider(m_siteId), [this](const providers::Map &site) { return buildBody(site); },
        [] { return new ui::SkeletonList(6, 72); }, screens::CellBody<providers::Map>::Retry::none);
    addChild(m_filterSlot);
    addChild(m_body);
    rebuildFilter();

    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::siteProvider(m_siteId), [this](const state::AsyncValue<providers::Map> &v) {
        const std::optional<providers::Map> site = v.hasValue() ? std::optional(v.value()) : std::nullopt;
        if (site == m_site && m_filterSlot->view())
            return;
        m_site = site;
        rebuildFilter();
    });
}

void IssueList::setFilter(const QString &filter)
{
    m_filter = filter;
    rebuildFilter();
    m_body->rebuild();
}

void IssueList::rebuildFilter()
{
    QList<ui::SegmentOption<QString>> options;
    std::optional<int> all;
    if (m_site)
        all = int(models::jl(*m_site, QStringLiteral("issues")).size());
    options.append({QStringLiteral("all"), Text::tr(QStringLiteral("common.all")), all});
    const QJsonObject totals = m_site ? models::jmo(*m_site, QStringLiteral("issueTotals")) : QJsonObject();
    const models::Counts counts = m_site ? models::jcounts(*m_site, QStringLiteral("issueTotals")) : models::Counts();
    for (const QString &code : severityCodes()) {
        std::optional<int> count;
        if (totals.contains(code))
            count = int(counts.value(code));
        options.append({code, Text::tr(QStringLiteral("severity.") + code), count});
    }
    m_filterSlot->set(new ui::Segmented<QString>(options, m_filter, [this](QString f) { setFilter(f); }, true));
}

QWidget *IssueList::buildBody(const providers::Map &site)
{
    auto *card = new ui::GlassCard;
    card->setPadded(false)->setHue(Hue::cyan);
    const QList<QJsonObject> groups = filterIssues(site, m_filter);
    if (groups.isEmpty()) {
        auto *none = (new ui::AppText(Text::tr(QStringLiteral("issues.none")), ui::TextVariant::body))->setMuted();
        auto *padded = new ui::VCol({none}, 0);
        padded->setContentsMargins(16, 16, 16, 16);
        card->setChild(padded);
        return card;
    }
    ui::LazyList::Rows rows;
    rows.count = int(groups.size());
    rows.build = [this, groups](int i) {
        return issueGroupRow(IssueGroup(groups[i]), m_siteId, this);
    };
    // One list for the page's life: a reload or another filter keeps its measured rows
    // and the page's scroll position.
    card->setChild(ui::LazyList::keep(m_list, {.dividerIndent = 16, .estimatedRowHeight = 72}, std::move(rows)));
    return card;
}

} // namespace qm::sites
