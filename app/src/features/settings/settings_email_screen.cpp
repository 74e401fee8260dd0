/*
 * Runs the change of address as one page with two states, told apart by m_codeSent. Every edit,
 * and the callback given to FormSubmit, leads to changed(), which sets visibility, busy marks and
 * disabled buttons from the present state. sendCode() turns the flag on once the request has
 * succeeded; confirm() then sends the address and code together, hands the reply to the stored
 * user and closes the page.
 */
#include "features/settings/settings_email_screen.h"
#include "core/api/calls_account.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/settings/settings_form.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include <QRegularExpression>

namespace qm {

namespace {

QString currentEmailText()
{
    // With no auth state loaded, or nobody signed in, an empty object stands in for the user, so
    // this can be called at any time.
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    const MeUser user(auth.user.value_or(QJsonObject()));
    return i18n::tr(QStringLiteral("settings.emailCurrent"), {{QStringLiteral("email"), user.email()}});
}

} // namespace

SettingsEmailScreen::SettingsEmailScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.email"))}, {}, parent)
{
    m_address = new ui::TextController(QString(), this);
    m_code = new ui::TextController(QString(), this);
    m_submit = new screens::FormSubmit(this, [this] { changed(); });

    auto *current = settings::violetNote(ui::Text::of(currentEmailText));
    addChild(current);
    // The text is read again when the stored user changes.
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [current](const state::AsyncValue<AuthState> &) {
        // The note is a card, so its text widget has to be looked up inside it.
        if (auto *t = current->findChild<ui::AppText *>())
            t->setText(ui::Text::of(currentEmailText));
    });

    // The button is made before the field because the field's Enter key is tied to it; the order
    // of the addChild calls alone decides the layout.
    m_send = settings::submitButton(ui::Text::tr(QStringLiteral("auth.sendCode")), [this] { sendCode(); });
    ui::AppInput::Options addressOpt{.label = ui::Text::tr(QStringLiteral("settings.newEmail")),
                                     .icon = ui::Icon("mail", true),
                                     .keyboardType = ui::KeyboardKind::email,
                                     .onSubmitted = screens::FormSubmit::enterPresses(m_send),
                                     .autocorrect = false};
    m_addressField = new ui::AppInput(m_address, addressOpt);
    addChild(m_addressField);
    addChild(m_send);

    m_confirm = settings::submitButton(ui::Text::tr(QStringLiteral("common.confirm")), [this] { confirm(); });
    m_codeField = ui::codeField(m_code, screens::FormSubmit::enterPresses(m_confirm));
    addChild(m_codeField);
    addChild(m_confirm);
    m_resend = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.resendCode")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                 [this] { sendCode(); });
    m_resend->setExpand(true);
    addChild(m_resend);

    for (ui::TextController *c : {m_address, m_code})
        connect(c, &ui::TextController::textChanged, this, &SettingsEmailScreen::changed);
    // Has to come last: changed() uses all the fields and buttons made above. It also hides the
    // second step at the start.
    changed();
}

bool SettingsEmailScreen::isValidEmail(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text).hasMatch();
}

void SettingsEmailScreen::changed()
{
    // Locked once a code is out, so that confirm() sends the very address the code went to.
    m_addressField->setEnabledField(!m_codeSent);
    m_send->setVisible(!m_codeSent);
    m_send->setBusy(m_submit->isBusy());
    m_send->setDisabled(!isValidEmail(m_address->text()));
    for (QWidget *w : QList<QWidget *>{m_codeField, m_confirm, m_resend})
        w->setVisible(m_codeSent);
    m_confirm->setBusy(m_submit->isBusy());
    m_confirm->setDisabled(m_code->text().size() != 6);
}

void SettingsEmailScreen::sendCode()
{
    // Serves both the first send and the resend. The address is copied into the request, so it
    // does not depend on the field afterwards. Setting the flag redraws nothing by itself: the
    // second step appears through the changed() callback given to FormSubmit.
    m_submit->run([email = m_address->text()] { return api::requestEmailChange(email); },
                  {.toast = i18n::tr(QStringLiteral("verify.sent")), .then = [this](const QJsonValue &) { m_codeSent = true; }});
}

void SettingsEmailScreen::confirm()
{
    // The same rule that disables the button, checked here too so that no other way in can send a
    // short code.
    if (m_code->text().size() != 6)
        return;
    m_submit->run([email = m_address->text(), code = m_code->text()] { return api::confirmEmailChange(email, code); },
                  {.toast = i18n::tr(QStringLiteral("settings.emailChanged")),
                   .keep = store::patchUser,
                   .then = [this](const QJsonValue &) { screens::closePage(this); }});
}

} // namespace qm
