#pragma once
#include "core/api/providers.h"
#include "features/shared/busy_key.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

namespace qm {

namespace ui {
class TextController;
}

// One piece of a site's content pipeline and its review: approve, approve for a date,
// reject with a note, or hand it to the site's publishing channel.
class ContentItemScreen : public ui::AppScreen {
    Q_OBJECT
public:
    ContentItemScreen(QString id, QString itemId, QWidget *parent = nullptr);

    const QString &id() const { return m_id; }
    const std::optional<QString> &busyAction() const { return m_busy; }
    // The site's publishing channel; "manual" while the site is not loaded or names none.
    QString channel() const { return m_channel; }
    ui::TextController *noteField() const { return m_note; }
    ui::TextController *dateField() const { return m_date; }

    QCoro::Task<> approve();
    void openSchedule();
    void openReject();
    void openPublish(const QString &channel);
    QCoro::Task<> publish(QString channel, bool live);
    // Approves for the date of the field when it has the shape yyyy-mm-dd; else says so.
    // Gives whether the sheet may close.
    bool scheduleFromField();

    // Rejects with the note as typed.
    QCoro::Task<> rejectWithNote();

    // The date 24 hours after `now`, in UTC, as yyyy-mm-dd.
    static QString tomorrowUtc(const QDateTime &now);

private:
    using Action = std::function<QCoro::Task<QJsonValue>()>;
    QCoro::Task<bool> act(QString name, Action action, QString successKey);
    QCoro::Task<> reject(QString note);
    static void refresh(const QString &siteId, const QString &itemId);
    QWidget *buildBody(const providers::Map &item);

    QString m_id;
    QString m_itemId;
    std::optional<QString> m_busy;
    screens::BusyKey *m_actions;
    bool m_canWrite = false;
    QString m_channel = QStringLiteral("manual");
    ui::TextController *m_note;
    ui::TextController *m_date;
    screens::CellBody<providers::Map> *m_body;
};

} // namespace qm
