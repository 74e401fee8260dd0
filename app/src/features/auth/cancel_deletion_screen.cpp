/*
 * Builds a form with an e-mail address and a password that calls api::cancelDeletion and then
 * replaces the page with the login page. The two text controllers hold the input, and each edit
 * runs changed(), which derives the button's state from them. FormSubmit gets the request, and
 * changed() as a callback through which its busy state can reach the button. The address is filled
 * in once from the page's location when the page is first shown; after that the user's own edits
 * stand.
 */
#include "features/auth/cancel_deletion_screen.h"
#include "core/api/calls_account.h"
#include "core/api/client.h"
#include "core/i18n.h"
#include "core/navigation.h"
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
#include <QVBoxLayout>

namespace qm {

CancelDeletionScreen::CancelDeletionScreen(QWidget *parent)
    : KitWidget(parent), m_email(new ui::TextController(QString(), this)), m_password(new ui::TextController(QString(), this))
{
    setObjectName(QStringLiteral("CancelDeletionScreen"));
    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("deleteAccount.pendingTitle")), ui::TextVariant::display);
    title->setObjectName(QStringLiteral("cancelDeletion.title"));
    auto *text = new ui::AppText(ui::Text::tr(QStringLiteral("deleteAccount.pendingText")), ui::TextVariant::body);
    text->setMuted();
    auto *error = new screens::ErrorSlot(QStringLiteral("cancelDeletion.error"));
    // The callback uses m_cancel, which has no value until a few lines below, so it must not run
    // before the button exists.
    m_submit = new screens::FormSubmit(
        this, [this] { changed(); }, error);
    auto *hint = new ui::GlassCard(new ui::AppText(ui::Text::tr(QStringLiteral("deleteAccount.pendingHint")), ui::TextVariant::body));
    hint->setVariant(ui::CardVariant::outline)->setHue(Hue::warning);

    // The button is made before the fields because enterPresses() needs it, although it stands
    // below them in the column.
    m_cancel = new ui::AppButton(ui::Text::tr(QStringLiteral("deleteAccount.cancelAction")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                 [this] { cancelDeletion(); });
    m_cancel->setExpand(true);
    m_cancel->setObjectName(QStringLiteral("cancelDeletion.cancel"));
    ui::AppInput::Options emailOpt{.label = ui::Text::tr(QStringLiteral("auth.email")),
                                   .icon = ui::Icon("mail", true),
                                   .keyboardType = ui::KeyboardKind::email,
                                   .onSubmitted = screens::FormSubmit::enterPresses(m_cancel),
                                   .autocorrect = false};
    auto *emailField = new ui::AppInput(m_email, emailOpt);
    emailField->setObjectName(QStringLiteral("cancelDeletion.email"));
    // The password field shares the e-mail field's submit handler, so Enter acts on the same
    // button from either.
    ui::AppInput::Options passOpt{.label = ui::Text::tr(QStringLiteral("auth.password")),
                                  .icon = ui::Icon("lock", true),
                                  .obscure = true,
                                  .onSubmitted = emailOpt.onSubmitted};
    auto *passwordField = new ui::AppInput(m_password, passOpt);
    passwordField->setObjectName(QStringLiteral("cancelDeletion.password"));

    auto *back = new ui::AppButton(ui::Text::tr(QStringLiteral("common.back")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                   [this] { auth::backOrLogin(this); });
    back->setExpand(true);

    auto *titles = new QWidget;
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->setSpacing(6);
    tl->addWidget(title);
    tl->addWidget(text);

    auto *screen = auth::centredPage();
    screen->addChild(auth::centredColumn({titles, error, hint, emailField, passwordField, m_cancel, back}, 16));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(screen);

    for (ui::TextController *c : {m_email, m_password})
        connect(c, &ui::TextController::textChanged, this, &CancelDeletionScreen::changed);
    // Both fields start empty, so this first call leaves the button disabled until something fills
    // them.
    changed();
}

ui::ErrorBox *CancelDeletionScreen::errorBox() const { return m_submit->errorBox(); }

bool CancelDeletionScreen::isBusy() const { return m_submit->isBusy(); }

// Filling waits for the first show, since whoever opens the page can set its qm.location property
// only after construction.
void CancelDeletionScreen::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    fillFromRoute();
}

void CancelDeletionScreen::fillFromRoute()
{
    // Once, from the location the page was opened for; later changes do not refill it.
    if (m_filled)
        return;
    m_filled = true;
    // The property comes first; the location from screens::location() serves where it is unset or
    // empty.
    QString location = property("qm.location").toString();
    if (location.isEmpty())
        location = screens::location(this);
    QString email;
    // A repeated email key leaves its last value, and a location without one sets the field to an
    // empty text.
    for (const auto &[key, value] : navigation::Location::parse(location).queryItems) {
        if (key == QLatin1String("email"))
            email = value;
    }
    m_email->setText(email);
}

void CancelDeletionScreen::changed()
{
    m_cancel->setBusy(isBusy());
    m_cancel->setDisabled(m_email->text().isEmpty() || m_password->text().isEmpty());
}

void CancelDeletionScreen::cancelDeletion()
{
    // Checks the input again rather than counting on the button being disabled.
    if (m_email->text().isEmpty() || m_password->text().isEmpty())
        return;
    // The lambda copies both texts, so later edits in the fields do not change what the request
    // sends.
    m_submit->run([email = m_email->text(), password = m_password->text()] { return api::cancelDeletion(email, password); },
                  {.toast = i18n::tr(QStringLiteral("deleteAccount.cancelled")),
                   .then = [this](const QJsonValue &) { screens::replace(this, QStringLiteral("/login")); }});
}

} // namespace qm
