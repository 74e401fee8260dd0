/*
 * Fills a list row from an issue group and can fill the same row again for another group. The
 * public constructor creates the dot and the badge and delegates to the private one, which gives
 * them to the base class and also keeps pointers to them for refill().
 */
#include "features/sites/issue_group_row.h"
#include "core/links.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/primitives/app_badge.h"

namespace qm::sites {

IssueGroupRow::IssueGroupRow(const IssueGroup &group, QString siteId, QWidget *context, QWidget *parent)
    : IssueGroupRow(group, std::move(siteId), context, new ui::SeverityDot(group.severity()),
                    new ui::AppBadge(QString::number(group.count()), Tone::neutral), parent)
{
}

// The tap handler reads m_path when tapped, not when built, so a refilled row opens its current
// group.
IssueGroupRow::IssueGroupRow(const IssueGroup &group, QString siteId, QWidget *context, ui::Dot *dot, ui::AppBadge *count, QWidget *parent)
    : ui::AppListItem({.title = group.title(),
                       .subtitle = group.hint(),
                       .hue = Hue::cyan,
                       .leading = dot,
                       .trailing = count,
                       .onTap = [this, context] { screens::open(context, m_path); }},
                      parent),
      m_siteId(std::move(siteId)),
      m_path(Routes::issue(m_siteId, group.code())),
      m_dot(dot),
      m_count(count)
{
}

void IssueGroupRow::refill(const IssueGroup &group)
{
    // Path, dot, count and texts must all change together; one left out would still belong to the
    // former group.
    m_path = Routes::issue(m_siteId, group.code());
    // A new tone draws the dot's glow again.
    if (const Tone tone = ui::severityTone(group.severity()); tone != m_dot->tone())
        m_dot->setTone(tone);
    m_count->setText(QString::number(group.count()));
    setTexts(group.title(), group.hint());
}

} // namespace qm::sites
