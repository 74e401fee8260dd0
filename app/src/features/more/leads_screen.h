#pragma once
#include "core/tone.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>

namespace qm {

namespace ui {
class LazyList;
class Slot;
} // namespace ui

// The organisation's sales leads by status, with the contact actions on each card; a
// card opens the lead sheet, where a writer sets the status and keeps notes.
class LeadsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit LeadsScreen(QWidget *parent = nullptr);

    const QString &filter() const { return m_filter; }
    void setFilter(const QString &filter);

private:
    QCoro::Task<> _open(QJsonObject lead);
    void showFilter();

    QString m_filter = QStringLiteral("new");
    ui::Slot *m_body;
    QPointer<ui::LazyList> m_list;
};

namespace leads_screen {
// "new", "contacted", "won", "lost", "ignored": the order they are offered in.
const QStringList &statuses();
// "tel:" + the phone as written.
QString callUrl(const QString &phone);
// The click-to-chat address: the digits of the phone only.
QString chatUrl(const QString &phone);
QString mailUrl(const QString &email);
// "https://" in front unless the text starts with "http".
QString webUrl(const QString &website);
// "★ 4.6", with " (12)" when there are reviews.
QString ratingText(double rating, std::optional<qint64> reviews);
} // namespace leads_screen

} // namespace qm
