/*
 * Runs a password reset in two steps on one page. m_sent selects the step: while it is false the
 * address field and the send button show, afterwards the code, the new password and their buttons.
 * sendCode() sets it in the request's follow-up, and reset() sends the address from the first step
 * with the code and the new password, then replaces the page with the login page. Edits and
 * FormSubmit's callback both lead to changed(), which derives visibility and button states from
 * m_sent and the texts. Nothing sets m_sent back, so a new address takes a new page.
 */
#include "features/auth/forgot_screen.h"
#include "core/api/calls_account.h"
#include "core/i18n.h"
#include "features/auth/auth_parts.h"
#include "features/shared/error_slot.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

namespace qm {

// Not being empty is enough; the form of the address is not checked here.
bool ForgotScreen::canSend(const QString &email) { return !email.isEmpty(); }

// Only lengths count, so letters in the code pass: "12345" is refused whatever the password, while
// "12ab56" with a password of 8 characters is accepted.
bool ForgotScreen::canReset(const QString &code, const QString &password) { return code.size() == 6 && password.size() >= 8; }

ForgotScreen::ForgotScreen(QWidget *parent)
    : KitWidget(parent),
      m_email(new ui::TextController(QString(), this)),
      m_code(new ui::TextController(QString(), this)),
      m_password(new ui::TextController(QString(), this))
{
    setObjectName(QStringLiteral("ForgotScreen"));
    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("auth.forgotTitle")), ui::TextVariant::display);
    title->setObjectName(QStringLiteral("forgot.title"));
    auto *subtitle = new ui::AppText(ui::Text::tr(QStringLiteral("auth.forgotSubtitle")), ui::TextVariant::body);
    subtitle->setMuted();
    auto *error = new screens::ErrorSlot(QStringLiteral("forgot.error"));
    // changed() touches the fields and buttons created further down, so the callback must not run
    // until they exist.
    m_submit = new screens::FormSubmit(
        this, [this] { changed(); }, error);

    m_send = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.sendCode")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                               [this] { sendCode(); });
    m_send->setExpand(true);
    m_send->setObjectName(QStringLiteral("forgot.send"));
    ui::AppInput::Options emailOpt{.label = ui::Text::tr(QStringLiteral("auth.email")),
                                   .icon = ui::Icon("mail", true),
                                   .keyboardType = ui::KeyboardKind::email,
                                   .onSubmitted = screens::FormSubmit::enterPresses(m_send),
                                   .autofillHints = {QStringLiteral("email")},
                                   .autocorrect = false};
    m_emailField = new ui::AppInput(m_email, emailOpt);
    m_emailField->setObjectName(QStringLiteral("forgot.email"));

    // The sentence can be worked out after this constructor has returned, so it holds the
    // controller through a QPointer and falls back to an empty address if that is gone.
    const auto codeSent = [c = QPointer<ui::TextController>(m_email)] {
        return ui::Text::of([c] {
            return i18n::tr(QStringLiteral("auth.codeSent"), {{QStringLiteral("email"), c ? c->text() : QString()}});
        });
    };
    auto *sentText = new ui::AppText(codeSent(), ui::TextVariant::body);
    m_sentCard = new ui::GlassCard(sentText);
    m_sentCard->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
    m_sentCard->setObjectName(QStringLiteral("forgot.sent"));
    // Gives the label a new text after each edit so that the sentence names the current address;
    // with sentText as context, the connection ends when the label is destroyed.
    connect(m_email, &ui::TextController::textChanged, sentText, [sentText, codeSent] { sentText->setText(codeSent()); });

    m_codeField = ui::codeField(m_code);
    m_codeField->setObjectName(QStringLiteral("forgot.code"));

    ui::AppInput::Options passOpt{.label = ui::Text::tr(QStringLiteral("auth.newPassword")),
                                  .note = ui::Text::tr(QStringLiteral("auth.passwordHint")),
                                  .icon = ui::Icon("lock", true),
                                  .obscure = true,
                                  .autofillHints = {QStringLiteral("newPassword")}};
    m_passwordField = new ui::AppInput(m_password, passOpt);
    m_passwordField->setObjectName(QStringLiteral("forgot.newPassword"));

    m_reset = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.resetPassword")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                [this] { reset(); });
    m_reset->setExpand(true);
    m_reset->setObjectName(QStringLiteral("forgot.reset"));
    m_resend = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.resendCode")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                 [this] { sendCode(); });
    m_resend->setExpand(true);
    m_resend->setObjectName(QStringLiteral("forgot.resend"));

    auto *back = new ui::AppButton(ui::Text::tr(QStringLiteral("common.back")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                   [this] { auth::backOrLogin(this); });
    back->setExpand(true);
    back->setObjectName(QStringLiteral("forgot.back"));

    auto *titles = new QWidget;
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(6);
    tl->addWidget(title);
    tl->addWidget(subtitle);

    auto *screen = auth::centredPage();
    screen->addChild(
        auth::centredColumn({titles, error, m_emailField, m_send, m_sentCard, m_codeField, m_passwordField, m_reset, m_resend, back}, 16));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(screen);

    for (ui::TextController *c : {m_email, m_code, m_password})
        connect(c, &ui::TextController::textChanged, this, &ForgotScreen::changed);
    // Runs after the layouts have given the fields and buttons a parent: setVisible(true) on a
    // widget without one would open it as a window of its own.
    changed();
}

ui::ErrorBox *ForgotScreen::errorBox() const { return m_submit->errorBox(); }

bool ForgotScreen::isBusy() const { return m_submit->isBusy(); }

void ForgotScreen::changed()
{
    // The e-mail field leaves once a code is on its way; its text stays for the reset.
    m_emailField->setVisible(!m_sent);
    m_send->setVisible(!m_sent);
    // The casts give the list one element type, which could not be deduced from three different
    // widget classes.
    for (QWidget *w : {static_cast<QWidget *>(m_sentCard), static_cast<QWidget *>(m_codeField), static_cast<QWidget *>(m_passwordField),
                       static_cast<QWidget *>(m_reset), static_cast<QWidget *>(m_resend)})
        w->setVisible(m_sent);
    m_send->setBusy(isBusy());
    m_send->setDisabled(!canSend(m_email->text()));
    m_reset->setBusy(isBusy());
    m_reset->setDisabled(!canReset(m_code->text(), m_password->text()));
}

void ForgotScreen::sendCode()
{
    // The follow-up just sets the flag: the fields change places at the next changed(), which
    // FormSubmit's callback or an edit brings.
    m_submit->run([email = m_email->text()] { return api::forgotPassword(email); },
                  {.then = [this](const QJsonValue &) { m_sent = true; }});
}

void ForgotScreen::reset()
{
    // Uses the same test as changed() does for the button, so the limits stay in one place.
    if (!canReset(m_code->text(), m_password->text()))
        return;
    m_submit->run([email = m_email->text(), code = m_code->text(),
                   password = m_password->text()] { return api::resetPassword(email, code, password); },
                  {.toast = i18n::tr(QStringLiteral("auth.resetDone")),
                   .then = [this](const QJsonValue &) { screens::replace(this, QStringLiteral("/login")); }});
}

} // namespace qm
