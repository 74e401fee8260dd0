/*
 * Shows one of two bodies in the slot m_body: a form for the code, or a confirmation once the
 * signed-in user's address is verified. The watcher on the auth state picks between them and calls
 * rebuild() when the verified flag or the address changes, while redraw() only adjusts the buttons
 * of the form that stands. Sending and verifying both run through m_submit, so they share its busy
 * state and error slot. The typed code lives in m_code, which belongs to the screen and so
 * outlasts a rebuilt form.
 */
#include "features/more/verify_email_screen.h"
#include "core/api/calls_account.h"
#include "core/api/models.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/shared/error_slot.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/app_input.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

} // namespace

VerifyEmailScreen::VerifyEmailScreen(QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("verify.title")), .modal = true}, {}, parent)
{
    m_code = new ui::TextController(QString(), this);
    connect(m_code, &ui::TextController::textChanged, this, [this] { redraw(); });
    m_submit = new screens::FormSubmit(this, [this] { redraw(); });
    m_body = new ui::Slot;
    addChild(m_body);
    // Watched last: rebuild() uses m_code, m_submit and m_body, so all three must exist before a
    // value can arrive.
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &v) {
        const AuthState auth = v.valueOr(AuthState::initial());
        const bool verified = auth.user && MeUser(*auth.user).emailVerified();
        const QString email = auth.user ? MeUser(*auth.user).email() : QString();
        // An empty m_verified equals neither true nor false, so the first value builds a body even
        // when the address is empty. Later values that change neither field stop here and leave
        // the form in place.
        if (m_verified == verified && email == m_email)
            return;
        m_verified = verified;
        m_email = email;
        rebuild();
    });
}

void VerifyEmailScreen::rebuild()
{
    // The confirmation stands in the middle of the page; the form starts at its top.
    setCentered(m_verified.value_or(false));
    if (m_verified.value_or(false)) {
        auto *card = new ui::GlassCard(new AppText(Text::tr(QStringLiteral("verify.already")), TextVariant::body));
        card->setVariant(ui::CardVariant::outline)->setHue(Hue::success);
        auto *closeButton = new ui::AppButton(Text::tr(QStringLiteral("common.close")), ui::ButtonVariant::secondary, ui::ButtonSize::md,
                                              [this] { close(); });
        // The confirmation has no error slot, so m_submit lets go of the form's before the body is
        // replaced.
        m_submit->setErrors(nullptr);
        m_body->set(new ui::VCol({card, closeButton}, 16, ui::CrossAxis::center));
        return;
    }
    auto *text =
        (new AppText(Text::tr(QStringLiteral("verify.text"), {{QStringLiteral("email"), m_email}}), TextVariant::body))->setMuted();
    auto *errors = new screens::ErrorSlot(QStringLiteral("verify.error"));
    m_submit->setErrors(errors);
    m_verify =
        new ui::AppButton(Text::tr(QStringLiteral("verify.verify")), ui::ButtonVariant::accent, ui::ButtonSize::md, [this] { verify(); });
    // The verify button is made before the field, though it stands below it, because
    // enterPresses() takes the button.
    auto *input = ui::codeField(m_code, screens::FormSubmit::enterPresses(m_verify));
    // Made without a label: redraw() sets it, as the wording depends on m_sent.
    m_send = new ui::AppButton(Text(), ui::ButtonVariant::secondary, ui::ButtonSize::md, [this] { send(); });
    m_body->set(new ui::VCol({text, errors, input, m_verify, m_send}, 16));
    redraw();
}

void VerifyEmailScreen::redraw()
{
    // Null before a form is built and after its buttons are destroyed, while typing or m_submit
    // can still call this. Only the length counts here: 5 characters keep the button disabled, 6
    // enable it.
    if (m_verify)
        m_verify->setBusy(isBusy())->setDisabled(m_code->text().size() != 6);
    if (m_send)
        m_send->setLabel(Text::tr(m_sent ? QStringLiteral("auth.resendCode") : QStringLiteral("auth.sendCode")));
}

bool VerifyEmailScreen::isBusy() const { return m_submit->isBusy(); }

void VerifyEmailScreen::send()
{
    m_submit->run([] { return api::requestVerificationCode(); },
                  {.toast = i18n::tr(QStringLiteral("verify.sent")), .then = [this](const QJsonValue &) { m_sent = true; }});
}

void VerifyEmailScreen::verify()
{
    // The code is copied at the press, so typing during the request does not change what is sent.
    m_submit->run([code = m_code->text()] { return api::verifyEmail(code); },
                  {.toast = i18n::tr(QStringLiteral("verify.done")),
                   .keep = [](const QJsonValue &reply) { store::patchUser(reply); },
                   .then = [this](const QJsonValue &) { close(); }});
}

void VerifyEmailScreen::close() { screens::closePage(this); }

} // namespace qm
