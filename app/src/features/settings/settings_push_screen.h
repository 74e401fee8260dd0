#pragma once
#include "core/api/providers.h"
#include "core/push/push.h"
#include "features/settings/push_form.h"
#include "features/shared/cell_body.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/toggle_switch.h"
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm {

namespace ui {
class AppButton;
class TextController;
} // namespace ui

// Which service events are pushed, the quiet hours, the switch for this device (a local
// preference, "qm.push" = "0" when off) and a test notification. The server's choices
// are copied in once, on the first value; later refetches only renew the event list.
class SettingsPushScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsPushScreen(QWidget *parent = nullptr);

    bool deviceOn() const { return m_device; }
    std::optional<PushResult> platformResult() const { return m_platform; }
    bool hydrated() const { return m_form.filled(); }
    const QStringList &chosenEvents() const { return m_form.events(); }
    ui::TextController *quietFrom() const { return m_from; }
    ui::TextController *quietTo() const { return m_to; }
    ui::ToggleSwitch *eventSwitch(const QString &code) const { return m_switches.value(code); }
    ui::ToggleSwitch *deviceSwitch() const { return m_deviceSwitch; }
    ui::AppButton *testButton() const { return m_test; }

    // What the page's controls do.
    QCoro::Task<> toggleDevice(bool on);
    QCoro::Task<> toggleEvent(QString code, bool on);
    QCoro::Task<> saveQuietHours();
    QCoro::Task<> sendTest();

    struct SaveQueue;

private:
    QCoro::Task<> registerAtStart();
    QCoro::Task<> save(std::optional<QStringList> events, bool checkQuietHours);
    void buildDeviceRow();
    QWidget *buildBody(const providers::Map &reply);

    ui::Slot *m_deviceRow;
    screens::CellBody<providers::Map> *m_body;
    QPointer<ui::ToggleSwitch> m_deviceSwitch;
    QHash<QString, QPointer<ui::ToggleSwitch>> m_switches;
    QPointer<ui::AppButton> m_test;
    ui::TextController *m_from;
    ui::TextController *m_to;
    std::shared_ptr<SaveQueue> m_saves;

    bool m_device;
    std::optional<PushResult> m_platform;
    settings::PushForm m_form;
    bool m_testing = false;
};

} // namespace qm
