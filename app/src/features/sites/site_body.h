#pragma once
#include "core/api/json_rows.h"
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace qm::ui {
class AppButton;
}

namespace qm::sites {

class SourceFolderCard;

// What the site page's content is built from: the site's document and the page's state.
struct SiteBodyInput {
    QJsonObject site;
    api::JsonRows issues; // the site's issue groups
    QString siteId;
    std::optional<QString> busy; // "crawl" while a crawl request runs
    bool canWrite = false;
    std::function<void()> onCrawl;
    std::function<void()> onShare;
    // Kept by the page across rebuilds, so its inspection is not run again.
    SourceFolderCard *folderCard = nullptr;
};

struct SiteBody {
    QWidget *view = nullptr;
    ui::AppButton *crawlButton = nullptr; // none without the write right
};

SiteBody buildSiteBody(const SiteBodyInput &input);

// The monitor row's subtitle: status · uptime with two decimals · indexed pages.
QString monitorLine(const QJsonObject &site);

} // namespace qm::sites
