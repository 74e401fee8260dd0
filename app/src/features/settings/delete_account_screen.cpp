/*
 * Leads the user from the preview of the consequences, through proof of identity and a last
 * question, to the deletion request and the sign-out. The preview decides whether buildBody() asks
 * for the password or an e-mailed code. Sending the code and requesting the deletion share
 * m_request, so its busy state covers both, and changed() carries that state and the typed proof
 * over to the buttons. The text controllers belong to the screen and outlast a rebuild of the
 * body, whereas the buttons are made anew each time.
 */
#include "features/settings/delete_account_screen.h"
#include "core/api/calls_account.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/push/push.h"
#include "features/shared/cell_body.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/tappable.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace {

ui::AppText *label(ui::Text text)
{
    return (new ui::AppText(std::move(text), ui::TextVariant::label))->setWeight(ui::TextWeight::semibold);
}

// The proof lives only in this request. A pointer, not a value: a by-value parameter of a
// coroutine that throws is destroyed twice by this compiler.
QCoro::Task<QJsonValue> deleteAccount(bool hasPassword, const QString *proof)
{
    // Push is unregistered first, while the user is still signed in; the session ends in the last
    // step.
    co_await Push::unregister();
    // If this throws, the coroutine ends here: no success message appears and the user stays
    // signed in.
    co_await api::deleteAccount(hasPassword, *proof);
    Toast::success(i18n::tr(QStringLiteral("deleteAccount.requested")));
    co_await session::signOut(false);
    // The value carries nothing; it is there because m_request runs tasks that yield a QJsonValue,
    // as the code request does.
    co_return QJsonValue();
}

} // namespace

DeleteAccountScreen::DeleteAccountScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("deleteAccount.title")), .modal = true}, {}, parent)
{
    m_password = new ui::TextController(QString(), this);
    m_code = new ui::TextController(QString(), this);
    // Created before the body, because buildBody() ends in changed(), which asks m_request whether
    // it is busy.
    m_request = new screens::FormSubmit(this, [this] { changed(); });
    addChild(new ui::AppText(ui::Text::tr(QStringLiteral("deleteAccount.text")), ui::TextVariant::body));
    m_body = new screens::CellBody<providers::Map>(
        providers::deletePreviewProvider, [this](const providers::Map &preview) { return buildBody(preview); },
        [] { return new ui::SkeletonList(2, 70); });
    addChild(m_body);
    // Each edit of either field runs changed(), so the submit button follows the proof as it is
    // typed.
    for (ui::TextController *c : {m_password, m_code})
        connect(c, &ui::TextController::textChanged, this, &DeleteAccountScreen::changed);
}

// Any non-empty password will do, since only the service can check it. A code needs exactly six
// characters: "12345" is incomplete and "123456" complete. Whether they are digits is not looked
// at.
bool DeleteAccountScreen::proofComplete(bool hasPassword, const QString &password, const QString &code)
{
    return hasPassword ? !password.isEmpty() : code.size() == 6;
}

QWidget *DeleteAccountScreen::buildBody(const providers::Map &preview)
{
    const DeletePreview view(preview);
    // Kept as a member because changed() needs to know which proof counts long after the preview
    // has been drawn.
    m_hasPassword = models::jb(preview, QStringLiteral("hasPassword"));
    const qint64 days = view.graceDays();
    QList<QWidget *> parts;
    parts << ui::GlassCard::column(
        {label(ui::Text::tr(QStringLiteral("deleteAccount.whatTitle"))),
         ui::mutedCaption(ui::Text::tr(QStringLiteral("deleteAccount.what"))),
         ui::mutedCaption(ui::Text::tr(QStringLiteral("deleteAccount.grace"), {{QStringLiteral("days"), days}}))},
        8, Hue::violet, {}, ui::CardVariant::tinted);

    const QList<QJsonObject> orgs = view.soleOwnerOrgs();
    // The warning card appears only when there are organisations the user alone owns, with one
    // badge for each, showing its name and member count.
    if (!orgs.isEmpty()) {
        QList<QWidget *> badges;
        for (const QJsonObject &org : orgs) {
            const QString name = models::js(org, QStringLiteral("name"));
            const qint64 members = models::ji(org, QStringLiteral("members"));
            badges << new ui::AppBadge(
                ui::Text::of([name, members] {
                    return name + QStringLiteral(" · ") + i18n::tr(QStringLiteral("members.count"), {{QStringLiteral("count"), members}});
                }),
                Tone::danger);
        }
        parts << ui::GlassCard::column({label(ui::Text::tr(QStringLiteral("deleteAccount.orgsTitle"))),
                                        ui::mutedCaption(ui::Text::tr(QStringLiteral("deleteAccount.orgsText"))),
                                        new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true)},
                                       8, Hue::danger, {}, ui::CardVariant::outline);
    }

    if (m_hasPassword) {
        ui::AppInput::Options o{.label = ui::Text::tr(QStringLiteral("auth.password")),
                                .icon = ui::Icon("lock", true),
                                .obscure = true,
                                .autofillHints = {QStringLiteral("password")}};
        parts << new ui::AppInput(m_password, o);
        // With a password there is no code to send; clearing the pointer makes changed() skip the
        // button.
        m_send = nullptr;
    } else {
        parts << ui::mutedCaption(ui::Text::tr(QStringLiteral("deleteAccount.codeText")));
        // Until a code has been requested only the send button shows. Afterwards the field is
        // added above it and the button offers to resend.
        if (m_codeSent) {
            parts << ui::codeField(m_code);
        }
        m_send = new ui::AppButton(ui::Text::tr(m_codeSent ? QStringLiteral("auth.resendCode") : QStringLiteral("auth.sendCode")),
                                   ui::ButtonVariant::secondary, ui::ButtonSize::md, [this] { sendCode(); });
        m_send->setExpand(true);
        parts << m_send;
    }
    // Copied into the handler, so a press asks for the kind of proof this body shows, whatever
    // m_hasPassword becomes later.
    const bool hasPassword = m_hasPassword;
    m_submit = new ui::AppButton(ui::Text::tr(QStringLiteral("deleteAccount.submit")), ui::ButtonVariant::danger, ui::ButtonSize::md,
                                 [this, hasPassword] { async::detach(confirmDeletion(hasPassword), QStringLiteral("settings")); });
    m_submit->setIcon(ui::Icon("delete"))->setExpand(true);
    parts << m_submit;

    auto *web =
        (new ui::AppText(ui::Text::tr(QStringLiteral("deleteAccount.webAlt")), ui::TextVariant::caption))->setColor(&AppTheme::primary);
    parts << new ui::HRow({new ui::Tappable(web, ui::Text::tr(QStringLiteral("deleteAccount.webAlt")),
                                            [] {
                                                async::detach(links::openWeb(Env::apiBaseUrl() + QStringLiteral("/account/delete")),
                                                              QStringLiteral("settings"));
                                            })},
                          0);
    auto *column = new ui::VCol(parts, 16);
    // Gives the new buttons their first state; without it the submit button would stay enabled
    // over an empty field until the first edit.
    changed();
    return column;
}

// Runs on each edit, on changes of the request and after each build. Both buttons are QPointers
// and are tested first, since they are null before the body exists and after an old one is
// destroyed.
void DeleteAccountScreen::changed()
{
    // Shows as busy only while the first code is being requested. Once a code has been sent, a
    // running request shows on the submit button alone, so a deletion doesn't look like another
    // code being sent.
    if (m_send)
        m_send->setBusy(m_request->isBusy() && !m_codeSent);
    if (m_submit) {
        m_submit->setBusy(m_request->isBusy());
        m_submit->setDisabled(!proofComplete(m_hasPassword, m_password->text(), m_code->text()));
    }
}

void DeleteAccountScreen::sendCode()
{
    m_request->run([] { return api::requestDeletionCode(); },
                   {.toast = i18n::tr(QStringLiteral("verify.sent")), .then = [this](const QJsonValue &) {
                        // The code field comes with the first code.
                        const bool first = !m_codeSent;
                        // Set before the rebuild, because buildBody() reads it to add the field
                        // and to change the button's label. A later code alters neither, so the
                        // body is left as it is.
                        m_codeSent = true;
                        if (first)
                            m_body->rebuild();
                    }});
}

QCoro::Task<> DeleteAccountScreen::confirmDeletion(bool hasPassword)
{
    // Tested again here, so the request does not depend on the button having been disabled in
    // time.
    if (m_request->isBusy() || !proofComplete(hasPassword, m_password->text(), m_code->text()))
        co_return;
    // The screen can be destroyed while the dialog is open, but this coroutine carries on
    // afterwards; after the co_await, members may only be reached once self has been tested.
    QPointer self(this);
    const bool confirmed = co_await feedback::confirmDialog(this, i18n::tr(QStringLiteral("deleteAccount.title")),
                                                            i18n::tr(QStringLiteral("deleteAccount.confirm")),
                                                            i18n::tr(QStringLiteral("common.delete")), true);
    if (!confirmed || !self)
        co_return;
    self->requestDeletion(hasPassword);
}

void DeleteAccountScreen::requestDeletion(bool hasPassword)
{
    // Read after the confirmation, so it is the text in the field at that moment that gets sent.
    const QString proof = hasPassword ? m_password->text() : m_code->text();
    // The pointer refers to the closure's own copy of the proof, and deleteAccount() reads it only
    // after its first co_await, so the closure has to stay alive until then. No toast option is
    // passed because deleteAccount() shows its own.
    m_request->run([hasPassword, proof] { return deleteAccount(hasPassword, &proof); }, {});
}

} // namespace qm
