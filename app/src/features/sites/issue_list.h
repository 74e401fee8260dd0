#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include "ui/layout/lazy_list.h"
#include <QByteArrayView>
#include <QPointer>
#include <optional>
#include <vector>

namespace qm {

class IssueGroup;

namespace ui {
class Slot;
}

namespace sites {

// The severity filter's values, in display order after "all".
const QStringList &severityCodes();
// The groups of a site's "issues" that pass the filter ("all" passes every one).
QList<QJsonObject> filterIssues(const QJsonObject &site, const QString &filter);
// A site's issue groups with each one's severity, read once from the member the reply's
// scan indexed, so that a choice of severity reads no JSON; a group is decoded when read.
class IssueIndex {
public:
    explicit IssueIndex(api::JsonRows groups);
    // Places in groups() that pass the filter, in order.
    QList<int> visible(const QString &filter) const;
    const api::JsonRows &groups() const { return m_groups; }

private:
    api::JsonRows m_groups;
    // As the reply writes them (views of the rows' bytes), none where only a decoding reads
    // the text.
    std::vector<std::optional<QByteArrayView>> m_severities;
};

// The site's issue groups under a severity filter; the filter stays while the site reloads.
class IssueList : public ui::AppScreen {
    Q_OBJECT
public:
    explicit IssueList(QString siteId, QWidget *parent = nullptr);

    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);
    // The rows' list, while the filter passes at least one group.
    ui::LazyList *list() const { return m_list; }

private:
    void rebuildFilter();
    QWidget *buildBody(const providers::SiteDoc &site);
    ui::LazyList::Rows listRows(const QList<int> &shown);

    QString m_siteId;
    QString m_filter = QStringLiteral("all");
    std::optional<providers::SiteDoc> m_site;
    ui::Slot *m_filterSlot;
    screens::CellBody<providers::SiteDoc> *m_body;
    // The index of the groups shown.
    std::optional<IssueIndex> m_index;
    QPointer<ui::LazyList> m_list;
    // The card around m_list while the body shows it.
    QPointer<QWidget> m_card;
};

} // namespace sites
} // namespace qm
