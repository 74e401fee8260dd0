/*
 * Lists a site's issue groups under a severity filter. IssueIndex holds the groups and answers a
 * filter with positions instead of copies, and the rows are decoded from those positions as the
 * list asks for them. The site provider feeds both the body and, through a watcher, the filter's
 * counts. A new filter refills the existing list where it can and rebuilds the body otherwise.
 */
#include "features/sites/issue_list.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include "features/shared/screen_actions.h"
#include "features/sites/issue_group_row.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <numeric>

namespace qm::sites {

namespace {

using ui::Text;

} // namespace

// The order here is the order of the filter's segments. Each code also serves as a key in the
// site's totals and as the end of a translation key.
const QStringList &severityCodes()
{
    static const QStringList codes{QStringLiteral("critical"), QStringLiteral("serious"), QStringLiteral("warning"),
                                   QStringLiteral("info")};
    return codes;
}

// The severities are read from m_groups, not from the moved parameter, which requires m_groups to
// be declared before m_severities.
IssueIndex::IssueIndex(api::JsonRows groups)
    : m_groups(std::move(groups)), m_severities(m_groups.firstRawTexts({QLatin1String("severity")}))
{
}

// Returns positions in the groups, ascending, so the reply's order is kept. For groups with
// severities info, critical, info the filter "info" gives 0 and 2.
QList<int> IssueIndex::visible(const QString &filter) const
{
    QList<int> out;
    if (filter == QLatin1String("all")) {
        out.resize(m_groups.size());
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    // Only a first guess at the size; the list grows if more groups match.
    out.reserve(m_groups.size() / 4);
    const QByteArray wanted = filter.toUtf8();
    for (int i = 0; i < m_groups.size(); ++i) {
        // Compares bytes where the raw severity is at hand, which saves decoding the group.
        // Without raw text the severity is decoded and compared as a string.
        const std::optional<QByteArrayView> &raw = m_severities[size_t(i)];
        if (raw ? *raw == wanted : m_groups.firstText(i, {QLatin1String("severity")}) == filter)
            out << i;
    }
    return out;
}

QList<QJsonObject> filterIssues(const QJsonObject &site, const QString &filter)
{
    const IssueIndex index(api::JsonRows::of(models::jl(site, QStringLiteral("issues"))));
    QList<QJsonObject> out;
    for (int i : index.visible(filter))
        out << index.groups().at(i);
    return out;
}

IssueList::IssueList(QString siteId, QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("issues.title")),
                     .onRefresh = [siteId] { screens::startRefresh(providers::siteProvider(siteId)); }},
                    {}, parent),
      m_siteId(std::move(siteId))
{
    m_filterSlot = new ui::Slot;
    m_body = new screens::CellBody<providers::SiteDoc>(
        providers::siteProvider(m_siteId), [this](const providers::SiteDoc &site) { return buildBody(site); },
        [] { return new ui::SkeletonList(6, 72); }, screens::CellBody<providers::SiteDoc>::Retry::none);
    addChild(m_filterSlot);
    addChild(m_body);
    // Gives the page a filter, still without counts, before the first site document arrives.
    rebuildFilter();

    auto *watcher = new state::Watcher(this);
    watcher->watch(providers::siteProvider(m_siteId), [this](const state::AsyncValue<providers::SiteDoc> &v) {
        const std::optional<providers::SiteDoc> site = v.hasValue() ? std::optional(v.value()) : std::nullopt;
        // An unchanged site keeps the present control; the second test makes sure that one exists
        // at all.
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
    // While rows are shown the card and its list stay: the rows in view are refilled.
    if (m_index && m_list && m_card && m_body->asyncBody()->showing() == ui::AsyncBodyBase::Showing::data) {
        // With no match the call goes on to a full rebuild, because the card then has to hold the
        // "none" text in place of the list.
        if (const QList<int> shown = m_index->visible(m_filter); !shown.isEmpty()) {
            m_list->setRows(listRows(shown));
            return;
        }
    }
    m_body->rebuild();
}

void IssueList::rebuildFilter()
{
    QList<ui::SegmentOption<QString>> options;
    std::optional<int> all;
    if (m_site)
        all = m_site->issues.size();
    options.append({QStringLiteral("all"), Text::tr(QStringLiteral("common.all")), all});
    const QJsonObject totals = m_site ? models::jmo(m_site->site, QStringLiteral("issueTotals")) : QJsonObject();
    const models::Counts counts = m_site ? models::jcounts(m_site->site, QStringLiteral("issueTotals")) : models::Counts();
    for (const QString &code : severityCodes()) {
        // A severity missing from the totals gets no number, which differs from a reported 0. With
        // totals of only critical: 3, the critical segment shows 3 and the others show their label
        // alone.
        std::optional<int> count;
        if (totals.contains(code))
            count = int(counts.value(code));
        options.append({code, Text::tr(QStringLiteral("severity.") + code), count});
    }
    m_filterSlot->set(new ui::Segmented<QString>(
        options, m_filter, [this](QString f) { setFilter(f); }, true));
}

QWidget *IssueList::buildBody(const providers::SiteDoc &site)
{
    // Reading the severities of all groups is the costly part, so the index is replaced only when
    // the groups differ, not for a new filter.
    if (!m_index || m_index->groups() != site.issues)
        m_index.emplace(site.issues);
    auto *card = new ui::GlassCard;
    card->setPadded(false)->setHue(Hue::cyan);
    // Null while the "none" text is shown, so that setFilter does not refill a list that is not in
    // the card. It is set again once the list has been placed.
    m_card = nullptr;
    const QList<int> shown = m_index->visible(m_filter);
    if (shown.isEmpty()) {
        auto *none = (new ui::AppText(Text::tr(QStringLiteral("issues.none")), ui::TextVariant::body))->setMuted();
        auto *padded = new ui::VCol({none}, 0);
        padded->setContentsMargins(16, 16, 16, 16);
        card->setChild(padded);
        return card;
    }
    // One list for the page's life: a reload or another filter keeps its measured rows
    // and the page's scroll position.
    card->setChild(ui::LazyList::keep(m_list, {.dividerIndent = 16, .estimatedRowHeight = 72}, listRows(shown)));
    m_card = card;
    return card;
}

// `shown`: places in the index's groups, in the order shown.
ui::LazyList::Rows IssueList::listRows(const QList<int> &shown)
{
    ui::LazyList::Rows rows;
    rows.count = int(shown.size());
    // The callbacks keep their own groups and positions, so they still fit together after m_index
    // is replaced. With shown = {2, 5}, row 1 is group 5.
    rows.build = [this, groups = m_index->groups(), shown](int i) {
        return new IssueGroupRow(IssueGroup(groups.at(shown[i])), m_siteId, this);
    };
    // The cast holds because build above creates nothing but IssueGroupRow.
    rows.rebind = [groups = m_index->groups(), shown](QWidget *row, int i) {
        static_cast<IssueGroupRow *>(row)->refill(IssueGroup(groups.at(shown[i])));
        return true;
    };
    return rows;
}

} // namespace qm::sites
