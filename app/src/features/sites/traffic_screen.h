#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"

namespace qm {

namespace ui {
class Slot;
}

// A site's search and visitor figures for the last 7, 28 or 90 days: Search Console and
// GA4 key figures with their change, daily bars, top landing pages and search queries.
class TrafficScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit TrafficScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    int days() const { return m_days; }
    // Shows another period; its figures load unless still cached.
    void setDays(int days);

    static QWidget *buildBody(const providers::Map &traffic, const QString &siteId);

private:
    void showBody();

    QString m_id;
    int m_days = 28;
    ui::Slot *m_body;
};

} // namespace qm
