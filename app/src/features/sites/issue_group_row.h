#pragma once
#include "core/api/models_site.h"
#include "ui/layout/app_list_item.h"

namespace qm::ui {
class AppBadge;
class Dot;
} // namespace qm::ui

namespace qm::sites {

// One issue group's row: severity dot, title and hint, the count, and a tap that opens the
// group's page from `context`. A virtual list refills it for another group: every group's
// row has the same parts.
class IssueGroupRow : public ui::AppListItem {
    Q_OBJECT
public:
    IssueGroupRow(const IssueGroup &group, QString siteId, QWidget *context, QWidget *parent = nullptr);

    void refill(const IssueGroup &group);

private:
    IssueGroupRow(const IssueGroup &group, QString siteId, QWidget *context, ui::Dot *dot, ui::AppBadge *count, QWidget *parent);

    QString m_siteId;
    QString m_path;
    ui::Dot *m_dot;
    ui::AppBadge *m_count;
};

} // namespace qm::sites
