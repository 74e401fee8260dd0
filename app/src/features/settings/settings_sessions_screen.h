#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>

namespace qm {

namespace ui {
class LazyList;
}
namespace screens {
template <class T>
class CellBody;
}

// The user's sign-in sessions on every device: this app's one singled out, push marked,
// another one ended on its own, or every one at once (then this device signs out too).
class SettingsSessionsScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsSessionsScreen(QWidget *parent = nullptr);

private:
    QCoro::Task<> _revoke(QString sessionId);
    QCoro::Task<> _signOutAll();
    QWidget *buildList(const providers::Maps &sessions);

    screens::CellBody<providers::Maps> *m_body;
    QPointer<ui::LazyList> m_list;
    providers::Maps m_devices;
};

namespace settings {
// "Last used 5 min ago · v1.3.2 · 10.0.0.1 · Push on": the parts that are present.
QString sessionMetaLine(const QJsonObject &session, bool push);
// Whether a device's push registration belongs to the session.
bool sessionHasPush(const QJsonObject &session, const providers::Maps &devices);
} // namespace settings

} // namespace qm
