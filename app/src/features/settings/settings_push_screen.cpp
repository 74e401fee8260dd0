/*
 * Joins two separate settings: whether this device gets notifications, kept in the local
 * preferences, and the service's choices of events and quiet hours. The first reply fills m_form;
 * from then on the page's own state is what gets sent. Event switches and the quiet-hours button
 * both go through save(), which puts the whole body in the SaveQueue for a single drainSaves() to
 * send. Coroutines that touch the page after an await hold a QPointer to it and stop if it is
 * gone.
 */
#include "features/settings/settings_push_screen.h"
#include "core/api/calls_account.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/prefs.h"
#include "core/state/watcher.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/run_action.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_list_item.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/primitives/toggle_switch.h"
#include <QJsonArray>

namespace qm {

namespace {

// Holds "0" when this device is switched off; any other value, or none, reads as on.
const QString kPushPref = QStringLiteral("qm.push");

QStringList catalogueOf(const QJsonObject &reply)
{
    QStringList out;
    // Entries that are not strings are turned into text, so 7 becomes "7". A missing or unfit
    // "events" gives an empty list.
    for (const QJsonValue &v : reply.value(QStringLiteral("events")).toArray())
        out << (v.isString() ? v.toString() : v.toVariant().toString());
    return out;
}

QString eventTitle(const QString &code)
{
    const QString key = QStringLiteral("notifications.events.") + code;
    // A code that has no translation is shown as it is, so a new event of the service still gets a
    // usable row.
    return I18n::has(key) ? i18n::tr(key) : code;
}

} // namespace

// Saves go out one at a time, so the service stores them in the order they were made: a
// change while a PUT runs waits, and only the latest waiting state is sent after it. The
// queue outlives the page, so a change made just before leaving still reaches the service.
struct SettingsPushScreen::SaveQueue {
    // A newer state simply replaces a waiting one. Nothing is lost by that, as each body holds the
    // complete choices and not a difference.
    std::optional<QJsonObject> next;
    // True while drainSaves() is at work; save() looks at it so that a second loop is not started.
    bool running = false;
};

namespace {

// Takes the shared pointer by value: the coroutine then owns a share of the queue and needs
// nothing of the page.
QCoro::Task<> drainSaves(std::shared_ptr<SettingsPushScreen::SaveQueue> queue)
{
    queue->running = true;
    bool ok = false;
    while (queue->next) {
        // The slot is emptied before the wait, so a change made during the PUT fills it again and
        // the loop goes round once more. If B and C are made while A is being sent, C replaces B
        // and the service gets A, then C.
        const QJsonObject body = *std::exchange(queue->next, std::nullopt);
        // The reference holds because `body` stays in the coroutine's frame until this round ends,
        // after the await.
        const std::function save = [&body] { return api::putPushPrefs(body); };
        ok = co_await feedback::runAction(save);
    }
    // No await lies between the last look at `next` and this line, so a save cannot be queued in
    // the gap and left behind.
    queue->running = false;
    // Only the outcome of the last PUT counts. The refetch waits for the end of the queue, so it
    // does not read a state that is about to be replaced.
    if (ok)
        providers::appContainer->invalidate(providers::pushPrefsProvider);
}

ui::AppInput *quietInput(ui::TextController *c, const char *label, const char *hint)
{
    ui::AppInput::Options o{.label = ui::Text::tr(QString::fromLatin1(label)),
                            .hint = ui::Text(QString::fromLatin1(hint)),
                            .keyboardType = ui::KeyboardKind::text};
    return new ui::AppInput(c, o);
}

} // namespace

SettingsPushScreen::SettingsPushScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.push"))}, {}, parent),
      m_saves(std::make_shared<SaveQueue>()),
      m_device(Prefs::get(kPushPref) != QStringLiteral("0"))
{
    // Made before the body, since buildBody() writes into both controllers.
    m_from = new ui::TextController(QString(), this);
    m_to = new ui::TextController(QString(), this);
    m_deviceRow = new ui::Slot;
    m_body = new screens::CellBody<providers::Map>(
        providers::pushPrefsProvider, [this](const providers::Map &reply) { return buildBody(reply); },
        [] { return new ui::SkeletonList(6, 52); });
    // Later refetches renew the catalogue only: with the same one the switches and fields
    // stay (and keep focus).
    m_body->setKeepView([](const providers::Map &shown, const providers::Map &next) { return catalogueOf(shown) == catalogueOf(next); });
    addChild(m_deviceRow);
    addChild(m_body);
    // Drawn at once, without waiting for the registration; registerAtStart() draws it again when
    // the platform has answered.
    buildDeviceRow();
    async::detach(registerAtStart(), QStringLiteral("settings"));
}

QCoro::Task<> SettingsPushScreen::registerAtStart()
{
    // The page may be closed during the wait, so it is checked before any member is touched.
    QPointer self(this);
    const PushResult result = co_await Push::registerDevice(false);
    if (!self)
        co_return;
    m_platform = result;
    buildDeviceRow();
}

void SettingsPushScreen::buildDeviceRow()
{
    // Where the platform cannot notify, the switch shows what happens (nothing), not the
    // stored choice, which stays for a platform that can.
    const bool unavailable = m_platform == PushResult::unavailable;
    // The switch is made anew at each call, so the pointer has to be renewed along with the row.
    m_deviceSwitch = new ui::ToggleSwitch({.name = ui::Text::tr(QStringLiteral("settings.pushDevice")),
                                           .on = m_device && !unavailable,
                                           .onChanged = [this](bool on) { async::detach(toggleDevice(on), QStringLiteral("settings")); },
                                           .controlled = true,
                                           .look = ui::SwitchLook::outlined});
    m_deviceSwitch->setEnabled(!unavailable);
    ui::AppListItem::Options o{
        .title = ui::Text::tr(QStringLiteral("settings.pushDevice")),
        .subtitle = ui::Text::tr(unavailable ? QStringLiteral("settings.pushUnavailable") : QStringLiteral("settings.pushDeviceText")),
        .icon = ui::Icon("notifications"),
        .hue = Hue::magenta,
        .trailing = m_deviceSwitch,
        .chevron = false};
    m_deviceRow->set(new ui::ListGroup(std::nullopt, {new ui::AppListItem(o)}));
}

QWidget *SettingsPushScreen::buildBody(const providers::Map &reply)
{
    // Once per page: later refetches renew the catalogue, not the choices.
    if (m_form.fill(PushPrefsResult(reply).prefs())) {
        // The controllers belong to the page, so fields built again for a new catalogue still show
        // what was typed.
        m_from->setText(m_form.quietFrom());
        m_to->setText(m_form.quietTo());
    }
    // Drops the switches of the previous view, so that save() deals only with the codes of this
    // one.
    m_switches.clear();
    auto *events = new ui::ListGroup(ui::Text::tr(QStringLiteral("settings.pushEvents")), {});
    // Only codes in the catalogue get a switch. A chosen code that is not in it stays in the form
    // and is sent along with the rest.
    for (const QString &code : catalogueOf(reply)) {
        auto *noTile = new QWidget; // no icon tile
        noTile->setFixedSize(0, 0);
        auto *sw =
            new ui::ToggleSwitch({.name = ui::Text::of([code] { return eventTitle(code); }),
                                  .on = m_form.events().contains(code),
                                  .onChanged = [this, code](bool on) { async::detach(toggleEvent(code, on), QStringLiteral("settings")); },
                                  .controlled = true,
                                  .look = ui::SwitchLook::outlined});
        m_switches.insert(code, sw);
        ui::AppListItem::Options o{
            .title = ui::Text::of([code] { return eventTitle(code); }), .leading = noTile, .trailing = sw, .chevron = false};
        events->addRow(new ui::AppListItem(o));
    }

    auto *from = quietInput(m_from, "settings.quietFrom", "22:00");
    auto *to = quietInput(m_to, "settings.quietTo", "08:00");
    auto *inputs = new ui::HRow({from, to}, 8, ui::CrossAxis::start);
    inputs->setFill(from)->setFill(to);
    auto *save = new ui::AppButton(ui::Text::tr(QStringLiteral("common.save")), ui::ButtonVariant::secondary, ui::ButtonSize::sm,
                                   [this] { async::detach(saveQuietHours(), QStringLiteral("settings")); });
    auto *quiet = ui::GlassCard::column(
        {(new ui::AppText(ui::Text::tr(QStringLiteral("settings.quietHours")), ui::TextVariant::label))
             ->setWeight(ui::TextWeight::semibold),
         (new ui::AppText(ui::Text::tr(QStringLiteral("settings.quietHoursText")), ui::TextVariant::caption))->setMuted(), inputs,
         new ui::HRow({save}, 0)},
        8, Hue::violet);

    m_test = new ui::AppButton(ui::Text::tr(QStringLiteral("settings.sendTest")), ui::ButtonVariant::secondary, ui::ButtonSize::md,
                               [this] { async::detach(sendTest(), QStringLiteral("settings")); });
    // The view may be rebuilt while a test is running; the new button then has to start out busy.
    m_test->setIcon(ui::Icon("send"))->setBusy(m_testing);
    return new ui::VCol({events, quiet, new ui::HRow({m_test}, 0)}, 16);
}

QCoro::Task<> SettingsPushScreen::toggleDevice(bool on)
{
    QPointer self(this);
    // Set before the first wait, so that a row rebuilt meanwhile shows the newest choice.
    m_device = on;
    // The switch is controlled and does not move by itself.
    if (m_deviceSwitch)
        m_deviceSwitch->setOn(on && m_platform != PushResult::unavailable);
    const std::optional<QString> stored = on ? std::nullopt : std::optional<QString>(QStringLiteral("0"));
    co_await Prefs::set(kPushPref, stored);
    if (!on)
        co_return; // switching off unregisters nothing
    const PushResult result = co_await Push::registerDevice(true);
    if (!self)
        co_return;
    m_platform = result;
    // Draws from m_device, not from `on`: if the user switched off while the registration ran, the
    // row stays off.
    buildDeviceRow();
}

// Without the quiet-hours check, so flipping a switch does not clear a time that is only half
// typed.
QCoro::Task<> SettingsPushScreen::toggleEvent(QString code, bool on) { return save(m_form.withEvent(code, on), false); }

// No events are passed, so the form's present ones go out again beside the new times.
QCoro::Task<> SettingsPushScreen::saveQuietHours() { return save(std::nullopt, true); }

QCoro::Task<> SettingsPushScreen::save(std::optional<QStringList> events, bool checkQuietHours)
{
    if (events) {
        m_form.setEvents(*events);
        // All the switches are set from the form, which keeps them in line with what is about to
        // be sent.
        for (auto it = m_switches.cbegin(); it != m_switches.cend(); ++it)
            if (it.value())
                it.value()->setOn(m_form.events().contains(it.key()));
    }
    // Built before the fields are cleared below, and from the texts as they stand now, so later
    // typing does not alter a waiting save. "9:00" goes as null, and its field is then emptied.
    m_saves->next = m_form.body(m_from->text(), m_to->text(), checkQuietHours);
    if (checkQuietHours) {
        // What went as null is cleared in the fields too.
        if (m_saves->next->value(QStringLiteral("quietFrom")).isNull())
            m_from->clear();
        if (m_saves->next->value(QStringLiteral("quietTo")).isNull())
            m_to->clear();
    }
    // A loop already running picks up the new state by itself. Nothing of the page is used after
    // this await, so no QPointer is needed.
    if (!m_saves->running)
        co_await drainSaves(m_saves);
}

QCoro::Task<> SettingsPushScreen::sendTest()
{
    // One test at a time; the flag belongs to the page, so it also holds when the button has been
    // rebuilt.
    if (m_testing)
        co_return;
    QPointer self(this);
    m_testing = true;
    if (m_test)
        m_test->setBusy(true);
    try {
        const QJsonObject reply = co_await api::sendTestPush();
        // A reply can succeed and still have reached no device, which is reported as an error.
        if (models::ji(reply, QStringLiteral("sent")) < 1)
            Toast::error(i18n::tr(QStringLiteral("settings.testNoDevice")));
        else
            Toast::success(i18n::tr(QStringLiteral("settings.testSent")));
    } catch (...) {
        Toast::error(client::errorMessage(std::current_exception()));
    }
    // The toasts above appear even if the page was closed; only the steps below need it.
    if (!self)
        co_return;
    m_testing = false;
    if (m_test)
        m_test->setBusy(false);
}

} // namespace qm
