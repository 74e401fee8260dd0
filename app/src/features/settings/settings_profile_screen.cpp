/*
 * Fills the form once from the stored user and sends back only the name. Edits, and the callback
 * given to FormSubmit, lead to changed(), which sets the save button by the same isValidName()
 * that save() checks. A successful reply goes to the stored user, and then the page closes.
 */
#include "features/settings/settings_profile_screen.h"
#include "core/api/calls_account.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "features/settings/settings_form.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"

namespace qm {

SettingsProfileScreen::SettingsProfileScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.profile"))}, {}, parent)
{
    // Read once and not watched, so a later change of the stored user does not overwrite what is
    // being typed. Without a user the form starts from an empty object.
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    const MeUser user(auth.user.value_or(QJsonObject()));
    m_name = new ui::TextController(user.name().value_or(QString()), this);
    m_email = new ui::TextController(user.email(), this);
    m_submit = new screens::FormSubmit(this, [this] { changed(); });

    // Needed before the name field, whose Enter key is tied to it.
    m_save = settings::submitButton(ui::Text::tr(QStringLiteral("common.save")), [this] { save(); });
    ui::AppInput::Options nameOpt{.label = ui::Text::tr(QStringLiteral("auth.name")),
                                  .icon = ui::Icon("person", true),
                                  .onSubmitted = screens::FormSubmit::enterPresses(m_save),
                                  .autofillHints = {QStringLiteral("name")}};
    addChild(new ui::AppInput(m_name, nameOpt));

    ui::AppInput::Options emailOpt{.label = ui::Text::tr(QStringLiteral("auth.email")),
                                   .note = ui::Text::tr(QStringLiteral("settings.emailChangeHint")),
                                   .icon = ui::Icon("mail", true),
                                   .enabled = false};
    // Disabled and not connected to changed(): the address plays no part in whether the form can
    // be saved.
    m_emailField = new ui::AppInput(m_email, emailOpt);
    addChild(m_emailField);

    addChild(m_save);
    connect(m_name, &ui::TextController::textChanged, this, &SettingsProfileScreen::changed);
    // The texts were set before the signal was connected, so the button needs this call to get its
    // first state; a stored name that is too short starts it disabled.
    changed();
}

// " A " counts as one character and is refused; " Al " counts as two and passes. The trimming
// serves the count only.
bool SettingsProfileScreen::isValidName(const QString &name) { return name.trimmed().size() >= 2; }

void SettingsProfileScreen::changed()
{
    m_save->setBusy(m_submit->isBusy());
    m_save->setDisabled(!isValidName(m_name->text()));
}

void SettingsProfileScreen::save()
{
    // Repeats the button's check, so that a call by any other way cannot send a name that is too
    // short.
    if (!isValidName(m_name->text()))
        return;
    // Sent as typed.
    m_submit->run([name = m_name->text()] { return api::updateProfileName(name); },
                  {.toast = i18n::tr(QStringLiteral("common.saved")), .keep = store::patchUser, .then = [this](const QJsonValue &) {
                       screens::closePage(this);
                   }});
}

} // namespace qm
