#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <QPointer>

namespace qm {

namespace ui {
class LazyList;
class Slot;
} // namespace ui

// The organisation's notifications as the service lists them: the unread count, read-all,
// and each card marks itself read and follows its link when opened. Nothing is kept
// locally; every change is sent and followed by a reload.
class NotificationsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit NotificationsScreen(QWidget *parent = nullptr);

private:
    void rebuildHeader(qint64 unread);
    void open(const QJsonObject &notification);

    ui::Slot *m_header;
    std::optional<qint64> m_unread;
    QPointer<ui::LazyList> m_list;
};

namespace notifications {
// Marks everything read (a failure is ignored), then reloads the list and the badges.
QCoro::Task<> readAll();
// The list and the badge counts again.
void refresh();
} // namespace notifications

} // namespace qm
