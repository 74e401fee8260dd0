/*
 * Shows either a sign-in form or a view for a locked session, following the auth state.
 * LoginScreen watches store::authProvider, and choose() swaps the two pages in a stacked layout,
 * building the new one and dropping the old. LoginForm passes its texts through FormSubmit to
 * signInUnlessPending(), which turns one particular refusal into a result that opens the page for
 * withdrawing a deletion. LockedView starts a biometric unlock as soon as it is built and repeats
 * it on its button. Neither view calls choose(); the switch comes from the watched state.
 */
#include "features/auth/login_screen.h"
#include "core/api/api_error.h"
#include "core/api/models_account.h"
#include "core/async.h"
#include "core/auth/biometric.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/watcher.h"
#include "features/auth/auth_parts.h"
#include "features/shared/error_slot.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "features/shared/session_pills.h"
#include "ui/brand/brand_mark.h"
#include "ui/brand/brand_parts.h"
#include "ui/brand/pills.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/text_controller.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace qm {

namespace {

ui::AppScreen *page(QWidget *content, bool centred)
{
    auto *screen = new ui::AppScreen(ui::AppScreen::Options{.centered = centred});
    screen->addChild(content);
    return screen;
}

QWidget *titleBlock()
{
    auto *eyebrow = new ui::AppText(ui::Text::tr(QStringLiteral("auth.loginEyebrow")), ui::TextVariant::mono);
    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("auth.loginTitle")), ui::TextVariant::hero);
    title->setObjectName(QStringLiteral("login.title"));
    auto *subtitle = new ui::AppText(ui::Text::tr(QStringLiteral("auth.loginSubtitle")), ui::TextVariant::body);
    subtitle->setMuted();
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 8, 0, 0);
    col->setSpacing(8);
    col->addWidget(eyebrow);
    col->addWidget(title);
    // AlignLeft keeps the underline at its own width instead of letting it stretch across the
    // column.
    col->addWidget(new ui::Underline(72), 0, Qt::AlignLeft);
    col->addWidget(subtitle);
    return box;
}

// True when the service holds the account for deletion: that refusal is no failure of the
// form but leads to the page that withdraws the deletion. Pointers, not values: a by-value
// parameter of a coroutine that throws is destroyed twice by this compiler.
QCoro::Task<QJsonValue> signInUnlessPending(const QString *email, const QString *password)
{
    bool pending = false;
    try {
        co_await session::signIn(*email, *password);
    } catch (const ApiError &e) {
        // Other refusals are thrown on to the caller unchanged; this one ends as a normal result
        // of true.
        if (e.code != QLatin1String("deletion_pending"))
            throw;
        pending = true;
    }
    co_return QJsonValue(pending);
}

} // namespace

// Blanks count as input. Busy is part of the test, so a second submit during a request is refused
// here as well as by the button.
bool LoginForm::canSubmit(const QString &email, const QString &password, Busy busy)
{
    return busy == Busy::none && !email.isEmpty() && !password.isEmpty();
}

LoginForm::LoginForm(QWidget *parent)
    : KitWidget(parent), m_email(new ui::TextController(QString(), this)), m_password(new ui::TextController(QString(), this))
{
    setObjectName(QStringLiteral("LoginForm"));
    auto *error = new screens::ErrorSlot(QStringLiteral("login.error"));
    // The callback reads m_signIn, which is made right after this, so it must not run before then.
    m_submit = new screens::FormSubmit(
        this, [this] { changed(); }, error);
    m_signIn =
        new ui::AppButton(ui::Text::tr(QStringLiteral("auth.signIn")), ui::ButtonVariant::accent, ui::ButtonSize::lg, [this] { submit(); });
    m_signIn->setTrailingIcon(ui::Icon("arrow_forward"))->setExpand(true);
    m_signIn->setObjectName(QStringLiteral("login.signIn"));

    ui::AppInput::Options emailOpt{.label = ui::Text::tr(QStringLiteral("auth.email")),
                                   .hint = ui::Text::tr(QStringLiteral("auth.emailHint")),
                                   .icon = ui::Icon("mail", true),
                                   .keyboardType = ui::KeyboardKind::email,
                                   .onSubmitted = screens::FormSubmit::enterPresses(m_signIn),
                                   .autofillHints = {QStringLiteral("username"), QStringLiteral("email")},
                                   .autocorrect = false};
    auto *emailField = new ui::AppInput(m_email, emailOpt);
    // Kept as a member because showEvent() puts the focus into its editor.
    m_emailField = emailField;
    emailField->setObjectName(QStringLiteral("login.email"));

    ui::AppInput::Options passOpt{.label = ui::Text::tr(QStringLiteral("auth.password")),
                                  .icon = ui::Icon("lock", true),
                                  .obscure = true,
                                  .onSubmitted = emailOpt.onSubmitted,
                                  .autofillHints = {QStringLiteral("password")}};
    auto *passwordField = new ui::AppInput(m_password, passOpt);
    passwordField->setObjectName(QStringLiteral("login.password"));

    auto *forgot = new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.forgot")),
                                    .onTap = [this] { screens::open(this, QStringLiteral("/forgot")); },
                                    .color = &AppTheme::cyan,
                                    .weight = ui::TextWeight::semibold,
                                    .size = 14});
    auto *forgotRow = new QWidget;
    auto *fr = new QHBoxLayout(forgotRow);
    fr->setContentsMargins(0, 0, 0, 0);
    fr->addStretch(1);
    fr->addWidget(forgot);

    auto *card = ui::GlassCard::column({emailField, passwordField, forgotRow, m_signIn}, 14);

    auto *noAccount = new ui::AppText(ui::Text::tr(QStringLiteral("auth.noAccount")), ui::TextVariant::body);
    noAccount->setMuted();
    auto *create = new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.createAccount")),
                                    .onTap = [this] { screens::open(this, QStringLiteral("/register")); },
                                    .color = &AppTheme::accent,
                                    .weight = ui::TextWeight::bold,
                                    .size = 14});
    create->setObjectName(QStringLiteral("login.createAccount"));
    auto *accountRow = new QWidget;
    auto *ar = new QHBoxLayout(accountRow);
    ar->setContentsMargins(0, 0, 0, 0);
    ar->setSpacing(6);
    // Equal stretches on both sides centre the question and its link as a pair.
    ar->addStretch(1);
    ar->addWidget(noAccount);
    ar->addWidget(create);
    ar->addStretch(1);

    auto *whatIs = new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.whatIs")),
                                    .onTap = [this] { screens::open(this, QStringLiteral("/welcome")); },
                                    .color = &AppTheme::textFaint,
                                    .weight = ui::TextWeight::regular,
                                    .size = 12});
    auto *whatRow = new QWidget;
    auto *wr = new QHBoxLayout(whatRow);
    wr->setContentsMargins(0, 0, 0, 0);
    wr->addStretch(1);
    wr->addWidget(whatIs);
    wr->addStretch(1);

    auto *header = auth::edgeRow(new ui::BrandRow(34), screens::languagePill());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(auth::centredColumn({header, titleBlock(), error, card, accountRow, whatRow}, 18));

    connect(m_email, &ui::TextController::textChanged, this, &LoginForm::changed);
    connect(m_password, &ui::TextController::textChanged, this, &LoginForm::changed);
    // Both texts are empty at this point, so the form starts with its button disabled.
    changed();
}

ui::ErrorBox *LoginForm::errorBox() const { return m_submit->errorBox(); }

// Translates FormSubmit's plain flag; of the Busy values, none and password are the ones that can
// come out.
LoginForm::Busy LoginForm::busy() const { return m_submit->isBusy() ? Busy::password : Busy::none; }

void LoginForm::showEvent(QShowEvent *e)
{
    KitWidget::showEvent(e);
    // A focus already inside the form is left alone, so being shown again does not pull the user
    // out of the password field. With no focus at all, or one elsewhere, typing starts in the
    // e-mail field.
    QWidget *focused = QApplication::focusWidget();
    if (!focused || !isAncestorOf(focused))
        m_emailField->editor()->setFocus(Qt::OtherFocusReason);
}

void LoginForm::changed()
{
    m_signIn->setBusy(busy() == Busy::password);
    // While a request runs the button is disabled as well as busy, since canSubmit() takes busy()
    // into account.
    m_signIn->setDisabled(!canSubmit(m_email->text(), m_password->text(), busy()));
}

void LoginForm::submit()
{
    if (!canSubmit(m_email->text(), m_password->text(), busy()))
        return;
    // signInUnlessPending() gets the addresses of the lambda's own copies, so the lambda must live
    // as long as the coroutine may read them. A result of true opens the page with the address
    // encoded for a query, where CancelDeletionScreen reads it back; false needs no step here.
    m_submit->run([email = m_email->text(), password = m_password->text()] { return signInUnlessPending(&email, &password); },
                  {.then = [this](const QJsonValue &pending) {
                      // The address as it stands in the field now, typed blanks and "+" included.
                      if (pending.toBool())
                          screens::open(this, QStringLiteral("/cancel-deletion?email=") + Routes::encodeQueryComponent(m_email->text()));
                  }});
}

// Building the view has side effects: it starts the unlock at once, so an instance should be made
// only when it is about to be shown.
LockedView::LockedView(QString displayName, QWidget *parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("LockedView"));
    const QString method = i18n::tr(QStringLiteral("auth.biometric"));
    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("auth.lockedTitle"), {{QStringLiteral("name"), displayName}}),
                                  ui::TextVariant::display);
    title->setAlign(Qt::AlignHCenter);
    auto *text =
        new ui::AppText(ui::Text::tr(QStringLiteral("auth.lockedText"), {{QStringLiteral("method"), method}}), ui::TextVariant::body);
    text->setMuted()->setAlign(Qt::AlignHCenter);
    m_unlock =
        new ui::AppButton(ui::Text::tr(QStringLiteral("auth.unlockWith"), {{QStringLiteral("method"), method}}), ui::ButtonVariant::accent,
                          ui::ButtonSize::lg, [this] { async::detach(_unlock(), QStringLiteral("auth")); });
    m_unlock->setIcon(ui::Icon("fingerprint"))->setExpand(true);
    // The handler captures nothing of the view, so signing out does not depend on the view still
    // being there when the task goes on.
    auto *password = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.usePassword")), ui::ButtonVariant::ghost, ui::ButtonSize::md,
                                       [] { async::detach(session::signOut(true), QStringLiteral("auth")); });
    password->setExpand(true);
    auto *markRow = new QWidget;
    auto *mr = new QHBoxLayout(markRow);
    mr->setContentsMargins(0, 0, 0, 12);
    mr->addStretch(1);
    mr->addWidget(new ui::BrandMark(72));
    mr->addStretch(1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(auth::centredColumn({markRow, title, text, m_unlock, password}, 14, 400));

    // Detached, since a constructor cannot co_await; the unlock below does not wait for it.
    async::detach(loadInfo(), QStringLiteral("auth"));
    // The prompt opens as soon as the view is there.
    setUnlocking(true);
    // The argument says that the button is already busy, so _unlock() does not set it again.
    async::detach(_unlock(true), QStringLiteral("auth"));
}

void LockedView::setUnlocking(bool unlocking) { m_unlock->setBusy(unlocking); }

QCoro::Task<> LockedView::loadInfo()
{
    // The kind names the method; this platform has only the one.
    co_await biometric::getBiometricInfo();
}

QCoro::Task<> LockedView::_unlock(bool started)
{
    // The view can be deleted while the unlock is awaited, for instance when the auth state
    // changes and the screen swaps pages. The QPointer then turns null, and the button is not
    // touched.
    QPointer<LockedView> self(this);
    if (!started)
        setUnlocking(true);
    const bool ok = co_await session::unlockWithBiometric();
    if (self)
        self->setUnlocking(false);
    // Not tied to self: a failure is reported even after the view has gone. A success shows
    // nothing here.
    if (!ok)
        Toast::error(i18n::tr(QStringLiteral("auth.biometricFailed")));
}

LoginScreen::LoginScreen(QWidget *parent) : KitWidget(parent)
{
    setObjectName(QStringLiteral("LoginScreen"));
    // The stack stays empty until the watcher first calls back; the constructor itself builds no
    // page.
    m_stack = new QStackedLayout(this);
    auto *watcher = new state::Watcher(this);
    watcher->watch(store::authProvider, [this](const state::AsyncValue<AuthState> &v) {
        const AuthState auth = v.valueOr(AuthState::initial());
        // A locked status without a user leads to the form, because the locked view needs a name
        // to show.
        const bool locked = auth.status == AuthStatus::locked && auth.user.has_value();
        choose(locked, locked ? MeUser(*auth.user).displayName() : QString());
    });
}

// After a call exactly one of m_lockedPage and m_formPage is set. Calling again with the same
// state changes nothing, so auth updates do not wipe half-typed input.
void LoginScreen::choose(bool locked, const QString &displayName)
{
    if (locked) {
        // Building the view again would start another unlock, so a repeated locked state keeps the
        // first one, with the name it was given.
        if (m_lockedPage)
            return;
        m_lockedPage = page(new LockedView(displayName), true);
        m_stack->addWidget(m_lockedPage);
        m_stack->setCurrentWidget(m_lockedPage);
        if (m_formPage) {
            // deleteLater() waits for the event loop, as the auth change may arrive while a
            // handler of the old page is still running.
            m_formPage->deleteLater();
            m_formPage = nullptr;
        }
        return;
    }
    if (m_formPage)
        return;
    // Coming back from the locked view gives a new, empty form; earlier input is not kept.
    m_form = new LoginForm;
    m_formPage = page(m_form, true);
    m_stack->addWidget(m_formPage);
    m_stack->setCurrentWidget(m_formPage);
    if (m_lockedPage) {
        m_lockedPage->deleteLater();
        m_lockedPage = nullptr;
    }
}

} // namespace qm
