#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <QHash>
#include <optional>

namespace qm {

namespace screens {
template <class T>
class CellBody;
}

// The reports the service produced for the organisation, per site or organisation-wide;
// a card opens the report's page, its share icon hands title and address to the platform.
class ReportsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit ReportsScreen(QWidget *parent = nullptr);

private:
    screens::CellBody<providers::Maps> *m_body;
    std::optional<providers::Rows> m_sites;
    std::optional<QHash<QString, QString>> m_domains;
};

namespace reports_screen {
// Each site's domain by its id (the first of a repeated id), made once per site list.
QHash<QString, QString> domainsById(const providers::Rows &sites);
// The site text of a report's card: "reports.portfolio" for an organisation-wide report,
// the site's domain, or "" when the site list has not loaded or lacks the site.
QString siteName(const std::optional<QString> &siteId, const std::optional<QHash<QString, QString>> &domains);
} // namespace reports_screen

} // namespace qm
