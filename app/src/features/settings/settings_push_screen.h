#pragma once
#include "core/push/push.h"
#include "features/settings/toggle_switch.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

namespace qm {

namespace screens {
class Slot;
}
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

    // Two digits, a colon, two digits; the form only (25:99 passes).
    static bool isHhmm(const QString &text);

    bool deviceOn() const { return m_device; }
    std::optional<PushResult> platformResult() const { return m_platform; }
    bool hydrated() const { return m_hydrated; }
    const QStringList &chosenEvents() const { return m_events; }
    ui::TextController *quietFrom() const { return m_from; }
    ui::TextController *quietTo() const { return m_to; }
    settings::ToggleSwitch *eventSwitch(const QString &code) const { return m_switches.value(code); }
    settings::ToggleSwitch *deviceSwitch() const { return m_deviceSwitch; }
    ui::AppButton *testButton() const { return m_test; }

    QCoro::Task<> _toggleDevice(bool on);
    QCoro::Task<> _toggleEvent(QString code, bool on);
    QCoro::Task<> _save(std::optional<QStringList> events = std::nullopt, bool checkQuietHours = false);
    QCoro::Task<> _test();

    struct SaveQueue;

private:
    QCoro::Task<> _registerAtStart();
    void buildDeviceRow();
    void showState();
    void buildBody(const QStringList &catalogue);

    screens::Slot *m_deviceRow;
    screens::Slot *m_body;
    QPointer<settings::ToggleSwitch> m_deviceSwitch;
    QHash<QString, QPointer<settings::ToggleSwitch>> m_switches;
    QPointer<ui::AppButton> m_test;
    ui::TextController *m_from;
    ui::TextController *m_to;
    QStringList m_catalogue;
    enum class Shown { none, loading, error, data } m_shown = Shown::none;
    std::shared_ptr<SaveQueue> m_saves;

    bool m_device;
    std::optional<PushResult> m_platform;
    bool m_hydrated = false;
    bool m_enabled = true;
    QStringList m_events;
    bool m_testing = false;
};

} // namespace qm
