#include "features/settings/settings_email_screen.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/state/watcher.h"
#include "features/settings/settings_form.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/run_action.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include <QPointer>
#include <QRegularExpression>

namespace qm {

namespace {

QString currentEmailText()
{
    const AuthState auth = providers::appContainer->read(store::authProvider).valueOr(AuthState::initial());
    const MeUser user(auth.user.value_or(QJsonObject()));
    return i18n::tr(QStringLiteral("settings.emailCurrent"), {{QStringLiteral("email"), user.email()}});
}

QCoro::Task<QJsonValue> requestCode(const QString &email)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    return Api::post(QStringLiteral("me/email/request"), body);
}

// Pointers, not values: a by-value parameter of a coroutine that throws is destroyed twice
// by this compiler.
QCoro::Task<> confirmCode(const QString *email, const QString *code, QJsonValue *reply)
{
    QJsonObject body;
    body.insert(QStringLiteral("email"), *email);
    body.insert(QStringLiteral("code"), *code);
    *reply = co_await Api::post(QStringLiteral("me/email/confirm"), body);
}

} // namespace

SettingsEmailScreen::SettingsEmailScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("settings.email"))}, {}, parent)
{
    m_address = new ui::TextController(QString(), this);
    m_code = new ui::TextController(QString(), this);

    auto *current = settings::violetNote(ui::Text::of(currentEmailText));
    addChild(current);
    // The text is read again when the stored user changes.
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [current](const state::AsyncValue<AuthState> &) {
        if (auto *t = current->findChild<ui::AppText *>())
            t->setText(ui::Text::of(currentEmailText));
    });

    ui::AppInput::Options addressOpt;
    addressOpt.label = ui::Text::tr(QStringLiteral("settings.newEmail"));
    addressOpt.icon = ui::Icon("mail", true);
    addressOpt.keyboardType = ui::KeyboardKind::email;
    addressOpt.autocorrect = false;
    m_send = settings::submitButton(ui::Text::tr(QStringLiteral("auth.sendCode")),
                                    [this] { async::detach(_send(), QStringLiteral("settings")); });
    addressOpt.onSubmitted = ui::submitsWith(m_send);
    m_addressField = new ui::AppInput(m_address, addressOpt);
    addChild(m_addressField);
    addChild(m_send);

    ui::AppInput::Options codeOpt;
    codeOpt.label = ui::Text::tr(QStringLiteral("auth.code"));
    codeOpt.icon = ui::Icon("dialpad");
    codeOpt.keyboardType = ui::KeyboardKind::number;
    codeOpt.autofillHints = {QStringLiteral("oneTimeCode")};
    codeOpt.maxLength = 6;
    codeOpt.letterSpacing = 6;
    m_confirm = settings::submitButton(ui::Text::tr(QStringLiteral("common.confirm")),
                                       [this] { async::detach(_confirm(), QStringLiteral("settings")); });
    codeOpt.onSubmitted = ui::submitsWith(m_confirm);
    m_codeField = new ui::AppInput(m_code, codeOpt);
    addChild(m_codeField);
    addChild(m_confirm);
    m_resend = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.resendCode")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                 [this] { async::detach(_send(), QStringLiteral("settings")); });
    m_resend->setExpand(true);
    addChild(m_resend);

    for (ui::TextController *c : {m_address, m_code})
        connect(c, &ui::TextController::textChanged, this, &SettingsEmailScreen::changed);
    changed();
}

bool SettingsEmailScreen::isValidEmail(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(text).hasMatch();
}

void SettingsEmailScreen::changed()
{
    m_addressField->setEnabledField(!m_codeSent);
    m_send->setVisible(!m_codeSent);
    m_send->setBusy(m_busy);
    m_send->setDisabled(!isValidEmail(m_address->text()));
    for (QWidget *w : QList<QWidget *>{m_codeField, m_confirm, m_resend})
        w->setVisible(m_codeSent);
    m_confirm->setBusy(m_busy);
    m_confirm->setDisabled(m_code->text().size() != 6);
}

QCoro::Task<> SettingsEmailScreen::_send()
{
    QPointer self(this);
    const QString email = m_address->text();
    m_busy = true;
    changed();
    const bool ok = co_await feedback::runAction([&email] { return requestCode(email); }, i18n::tr(QStringLiteral("verify.sent")));
    if (!self)
        co_return;
    m_busy = false;
    if (ok)
        m_codeSent = true;
    changed();
}

QCoro::Task<> SettingsEmailScreen::_confirm()
{
    if (m_busy || m_code->text().size() != 6)
        co_return;
    QPointer self(this);
    const QString email = m_address->text();
    const QString code = m_code->text();
    m_busy = true;
    changed();
    QJsonValue reply;
    const bool ok = co_await feedback::runAction([&email, &code, &reply] { return confirmCode(&email, &code, &reply); },
                                                 i18n::tr(QStringLiteral("settings.emailChanged")));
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
