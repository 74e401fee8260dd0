#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <optional>

namespace qm {

// The three monitors of one site: uptime (status, 30-day uptime, response time, daily
// bars, certificate, incidents), the search index and the page changes. Read only.
class MonitorsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit MonitorsScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    // Invalidates the three monitors of the site.
    void refetch();

    static QWidget *buildUptime(const std::optional<providers::Map> &uptime);
    static QWidget *buildIndex(const providers::Map &index);
    static QWidget *buildChanges(const providers::Maps &changes);

private:
    QString m_id;
};

} // namespace qm
