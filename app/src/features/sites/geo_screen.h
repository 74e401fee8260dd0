#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"

namespace qm {

// How often AI answer engines mention and cite one site: totals, one line per engine and
// the domains they cite most, with the link to the dashboard page.
class GeoScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit GeoScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    // The view of a loaded geo document (read with its member order kept).
    static QWidget *buildBody(const OrderedJson &geo);

private:
    QString m_id;
};

} // namespace qm
