#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace qm {

namespace ui {
class AppButton;
}
namespace sites {
class SourceFolderCard;
}

// The page of one site: health and crawl state, the crawl and share actions, pending
// tasks, the source-folder card, the section rows, top issues and integrations. While a
// crawl runs the site cell refetches every 10 s and the page follows it.
class SiteDetailScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SiteDetailScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    const std::optional<QString> &busyAction() const { return m_busy; }

    // Starts a crawl of the site; on success the site, the site list and the overview refetch.
    QCoro::Task<> crawl();
    // Shares the site's report (else the organisation's) through the platform.
    QCoro::Task<> share();

private:
    QWidget *buildBody(const providers::SiteDoc &site);
    void setBusy(std::optional<QString> busy);

    QString m_id;
    std::optional<QString> m_busy;
    bool m_canWrite = false;
    screens::CellBody<providers::SiteDoc> *m_body;
    QPointer<sites::SourceFolderCard> m_folder;
    QPointer<ui::AppButton> m_crawlButton;
};

} // namespace qm
