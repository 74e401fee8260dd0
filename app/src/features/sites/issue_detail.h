#pragma once
#include "core/api/providers.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace qm::ui {
class LazyList;
}

namespace qm::sites {

// The part of a URL the row shows: without "http(s)://host", "/" when nothing is left.
QString urlPath(const QString &url);
// The dashboard page of the issue; both values inserted as they are.
QString issueWebPath(const QString &siteId, const QString &code);

// One audit issue of a site: severity, count, title and hint, the affected URLs, and for
// writers the local fix, the service's fix (with a linked repository) and ignoring it.
class IssueDetailPage : public ui::AppScreen {
    Q_OBJECT
public:
    IssueDetailPage(QString siteId, QString code, QWidget *parent = nullptr);

    const QString &code() const { return m_code; }
    // "fix" or "ignore" while that request runs.
    const std::optional<QString> &running() const { return m_running; }

    QCoro::Task<> fix();
    QCoro::Task<> confirmIgnoreAll();
    QCoro::Task<> ignore(QString reason);

private:
    QWidget *buildBody(const providers::Map &issue);
    void setRunning(std::optional<QString> running);

    QString m_siteId;
    QString m_code;
    std::optional<QString> m_running;
    bool m_canWrite = false;
    bool m_hasRepo = false;
    screens::CellBody<providers::Map> *m_body;
    QPointer<ui::LazyList> m_urls;
};

} // namespace qm::sites
