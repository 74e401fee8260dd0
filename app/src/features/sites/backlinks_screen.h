#pragma once
#include "core/api/providers.h"
#include "core/state/family.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <optional>

namespace qm {

namespace ui {
class LazyList;
}
namespace screens {
template <class T>
class CellBody;
class WideWatch;
} // namespace screens

// The figures of one site's backlink profile (totals, referring domains, top domains and
// anchors) and its outreach list, whose statuses writers change.
class BacklinksScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit BacklinksScreen(QString id, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    // Sends the status of one outreach entry; on success the list loads again.
    QCoro::Task<> setStatus(QString outreachId, QString status);
    // Offers the statuses in a sheet titled with the entry's domain and sends the one chosen.
    QCoro::Task<> pickStatus(QString outreachId, QString domain);

    // Loaded on every visit, not kept after the page closes.
    static const state::Family<QString, providers::Map> backlinksProvider;
    static const state::Family<QString, providers::Maps> outreachProvider;

    // The statuses in their order.
    static const QStringList statuses;

private:
    QWidget *figuresError(std::exception_ptr error);
    QWidget *buildFigures(const providers::Map &figures);
    QWidget *buildOutreach(const providers::Maps &entries);
    QWidget *outreachRow(const QJsonObject &entry);
    void refresh();

    QString m_id;
    bool m_canWrite = false;
    screens::WideWatch *m_wide;
    screens::CellBody<providers::Map> *m_figures;
    QPointer<ui::LazyList> m_outreachRows;
    screens::CellBody<providers::Maps> *m_outreach;
};

} // namespace qm
