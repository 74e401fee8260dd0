/*
 * Shows one form for two cases, with or without a present password. The watcher on the auth state
 * runs build(), which fills the slot at the top with either the current-password field or a note,
 * and then changed(), which also follows every edit. isValid() is the one rule behind both the
 * button and save(). After a successful save the stored user is marked as having a password and
 * the page closes.
 */
#include "features/settings/settings_password_screen.h"
#include "core/api/calls_account.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/settings/settings_form.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/app_input.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"

namespace qm {

namespace {

ui::AppInput::Options passwordOptions(const char *label, const char *autofill, ui::AppButton *submit)
{
    ui::AppInput::Options o{.label = ui::Text::tr(QString::fromLatin1(label)),
                            .icon = ui::Icon("lock", true),
                            .obscure = true,
                            .onSubmitted = screens::FormSubmit::enterPresses(submit),
                            .autofillHints = {QString::fromLatin1(autofill)}};
    return o;
}

// The stored user has a password from now on.
void markPasswordSet(const QJsonValue &)
{
    // The reply is not used: the patch carries this single flag, the one storedHasPassword() asks
    // for.
    QJsonObject patch;
    patch.insert(QStringLiteral("hasPassword"), true);
    store::patchUser(patch);
}

bool storedHasPassword()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    // Without a stored user the answer is no, so the page then shows the note and not the field.
    return auth.user && MeUser(*auth.user).hasPassword();
}

} // namespace

SettingsPasswordScreen::SettingsPasswordScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.password"))}, {}, parent)
{
    m_current = new ui::TextController(QString(), this);
    m_password = new ui::TextController(QString(), this);
    m_repeat = new ui::TextController(QString(), this);
    m_submit = new screens::FormSubmit(this, [this] { changed(); });

    // Made before the fields, since passwordOptions ties their Enter key to it, but added to the
    // page after them.
    m_save = settings::submitButton(ui::Text::tr(QStringLiteral("common.save")), [this] { save(); });
    // Keeps the place at the top, so that build() can swap its content without moving the fields
    // below.
    m_head = new ui::Slot;
    addChild(m_head);
    auto newOpt = passwordOptions("auth.newPassword", "newPassword", m_save);
    newOpt.note = ui::Text::tr(QStringLiteral("auth.passwordHint"));
    addChild(new ui::AppInput(m_password, newOpt));
    m_repeatField = new ui::AppInput(m_repeat, passwordOptions("settings.repeatPassword", "newPassword", m_save));
    addChild(m_repeatField);
    addChild(m_save);
    addChild((new ui::AppText(ui::Text::tr(QStringLiteral("settings.passwordNote")), ui::TextVariant::caption))->setMuted());

    for (ui::TextController *c : {m_current, m_password, m_repeat})
        connect(c, &ui::TextController::textChanged, this, &SettingsPasswordScreen::changed);
    auto *watcher = new state::Watcher(this);
    // The constructor does not call build() itself: the content of the slot and the first state of
    // the button depend on this callback. It is set up last because build() reaches the slot, the
    // repeat field and the button.
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &) { build(); });
}

bool SettingsPasswordScreen::isValid(bool hasPassword, const QString &current, const QString &password, const QString &repeat)
{
    // The present password counts only if there is one, and then just has to be filled in. size()
    // counts UTF-16 units, so an emoji may count as two of the eight.
    return password.size() >= 8 && repeat == password && (!hasPassword || !current.isEmpty());
}

void SettingsPasswordScreen::build()
{
    const bool has = storedHasPassword();
    // m_hasPassword starts as false, so for an account without a password only the empty slot
    // brings about the first build. Later auth changes with the same answer leave the field in
    // place, and the focus with it.
    if (has != m_hasPassword || !m_head->view()) {
        m_hasPassword = has;
        if (has) {
            // The typed text lives in m_current, not in the field, so it outlasts a swap of the
            // slot.
            m_currentField = new ui::AppInput(m_current, passwordOptions("settings.currentPassword", "password", m_save));
            m_head->set(m_currentField);
        } else {
            m_head->set(settings::violetNote(ui::Text::tr(QStringLiteral("settings.passwordNoneText"))));
        }
    }
    changed();
}

void SettingsPasswordScreen::changed()
{
    // An empty repeat is not reported as a mismatch, though it still keeps the button disabled;
    // the error appears from its first differing character on.
    const bool mismatch = !m_repeat->text().isEmpty() && m_repeat->text() != m_password->text();
    m_repeatField->setError(mismatch ? std::optional(ui::Text::tr(QStringLiteral("settings.passwordMismatch"))) : std::nullopt);
    m_save->setBusy(m_submit->isBusy());
    m_save->setDisabled(!isValid(m_hasPassword, m_current->text(), m_password->text(), m_repeat->text()));
}

void SettingsPasswordScreen::save()
{
    if (!isValid(m_hasPassword, m_current->text(), m_password->text(), m_repeat->text()))
        return;
    // An account without a password sends null, not an empty text, even if something was typed
    // while the field was still shown.
    const QJsonValue current = m_hasPassword ? QJsonValue(m_current->text()) : QJsonValue(QJsonValue::Null);
    m_submit->run([current, password = m_password->text()] { return api::changePassword(current, password); },
                  {.toast = i18n::tr(QStringLiteral("settings.passwordChanged")),
                   .keep = markPasswordSet,
                   .then = [this](const QJsonValue &) { screens::closePage(this); }});
}

} // namespace qm
