#include "features/settings/settings_profile_screen.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "features/settings/settings_form.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/run_action.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"
#include <QPointer>

namespace qm {

namespace {

// Pointers, not values: a by-value parameter of a coroutine that throws is destroyed twice
// by this compiler.
QCoro::Task<> patchName(const QString *name, QJsonValue *reply)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), *name);
    *reply = co_await Api::patch(QStringLiteral("me"), body);
}

} // namespace

SettingsProfileScreen::SettingsProfileScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.profile"))}, {}, parent)
{
    const MeUser user(AuthStore::instance().value().user.value_or(QJsonObject()));
    m_name = new ui::TextController(user.name().value_or(QString()), this);
    m_email = new ui::TextController(user.email(), this);

    m_save = settings::submitButton(ui::Text::tr(QStringLiteral("common.save")),
                                    [this] { async::detach(_save(), QStringLiteral("settings")); });
    ui::AppInput::Options nameOpt;
    nameOpt.label = ui::Text::tr(QStringLiteral("auth.name"));
    nameOpt.icon = ui::Icon("person", true);
    nameOpt.autofillHints = {QStringLiteral("name")};
    nameOpt.onSubmitted = ui::submitsWith(m_save);
    addChild(new ui::AppInput(m_name, nameOpt));

    ui::AppInput::Options emailOpt;
    emailOpt.label = ui::Text::tr(QStringLiteral("auth.email"));
    emailOpt.note = ui::Text::tr(QStringLiteral("settings.emailChangeHint"));
    emailOpt.icon = ui::Icon("mail", true);
    emailOpt.enabled = false;
    m_emailField = new ui::AppInput(m_email, emailOpt);
    addChild(m_emailField);

    addChild(m_save);
    connect(m_name, &ui::TextController::textChanged, this, &SettingsProfileScreen::changed);
    changed();
}

bool SettingsProfileScreen::isValidName(const QString &name) { return name.trimmed().size() >= 2; }

void SettingsProfileScreen::changed()
{
    m_save->setBusy(m_busy);
    m_save->setDisabled(!isValidName(m_name->text()));
}

QCoro::Task<> SettingsProfileScreen::_save()
{
    if (m_busy || !isValidName(m_name->text()))
        co_return;
    QPointer self(this);
    const QString name = m_name->text(); // sent as typed
    m_busy = true;
    changed();
    QJsonValue reply;
    // By reference: a lambda that copies inside co_await is destroyed twice by g++ 12.
    const bool ok = co_await feedback::runAction([&name, &reply] { return patchName(&name, &reply); },
                                                 i18n::tr(QStringLiteral("common.saved")));
    if (ok)
        settings::patchUserWith(reply);
    if (!self)
        co_return;
    m_busy = false;
    changed();
    if (ok)
        settings::closePage(this);
}

} // namespace qm
