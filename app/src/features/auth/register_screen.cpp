/*
 * Builds the registration page, decides when its data may be sent and runs the sign-up. Edits in
 * the four fields and the consent switch lead to changed(), which sets the button from isValid()
 * and the busy state; the button and the password field's submit lead to submit(), which checks
 * the same conditions again. The request goes through m_submit, which also supplies the busy state
 * and the error box that the screen reports. The steps after a successful sign-up use nothing of
 * the screen object. changed() reads m_submit, m_consent and m_create, so all three have to exist
 * before it first runs.
 */
#include "features/auth/register_screen.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/auth/auth_parts.h"
#include "features/shared/error_slot.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_mark.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/app_input.h"
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/flow_layout.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/toggle_switch.h"
#include "ui/text_controller.h"
#include <QHBoxLayout>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

namespace {

// Makes one plain piece of the consent sentence. Its size of 12.5 is also set on the two links, so
// the pieces look like one text; change them together.
QWidget *caption(const char *key)
{
    auto *t = new ui::AppText(ui::Text::tr(QString::fromLatin1(key)), ui::TextVariant::caption);
    t->setMuted()->setSize(12.5);
    return t;
}

// The path is appended straight to the host, so it has to begin with a slash. The task is detached
// because the tap handlers that call this are plain lambdas and cannot await it.
void openServicePage(const char *path)
{
    async::detach(links::openWeb(QStringLiteral("https://") + Env::serviceHost() + QString::fromLatin1(path)), QStringLiteral("links"));
}

// Pointers, not values: a by-value parameter of a coroutine that throws is destroyed twice by
// this compiler.
QCoro::Task<QJsonValue> registerAccount(const std::optional<QString> *company, const QString *email, const QString *name,
                                        const QString *password)
{
    // The strings behind the pointers must stay alive as long as this coroutine may read them.
    // submit() passes the addresses of its lambda's captures, so they live as long as that closure
    // does.
    co_return QJsonValue(co_await session::signUp(*company, *email, *name, *password));
}

// The options are taken by value and moved on, so the caller's copy stays as it was. The object
// name becomes "register." plus the given name, for example "register.email".
ui::AppInput *field(ui::TextController *c, const char *name, ui::AppInput::Options o)
{
    auto *f = new ui::AppInput(c, std::move(o));
    f->setObjectName(QStringLiteral("register.") + QString::fromLatin1(name));
    return f;
}

} // namespace

bool RegisterScreen::isEmailShape(const QString &email)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return re.match(email).hasMatch();
}

bool RegisterScreen::isValid(const QString &name, const QString &email, const QString &password, bool consent)
{
    // Only the name is trimmed: " A " counts as one character and fails, while a password of eight
    // blanks passes. QString::size() counts UTF-16 units, so a character outside the basic plane
    // counts as two.
    return name.trimmed().size() >= 2 && isEmailShape(email) && password.size() >= 8 && consent;
}

// The text controllers are children of the screen and live as long as it does. The inputs below
// only get pointers to them, and changed() and submit() read the texts from the controllers, not
// from the inputs.
RegisterScreen::RegisterScreen(QWidget *parent)
    : KitWidget(parent),
      m_name(new ui::TextController(QString(), this)),
      m_company(new ui::TextController(QString(), this)),
      m_email(new ui::TextController(QString(), this)),
      m_password(new ui::TextController(QString(), this))
{
    setObjectName(QStringLiteral("RegisterScreen"));

    auto *brand = new QWidget;
    auto *br = new QHBoxLayout(brand);
    br->setContentsMargins(0, 0, 0, 0);
    br->setSpacing(10);
    br->addWidget(new ui::BrandMark(36), 0, Qt::AlignVCenter);
    br->addWidget(new ui::AppText(QStringLiteral("Quillmor"), ui::TextVariant::heading), 0, Qt::AlignVCenter);
    br->addStretch(1);

    auto *title = new ui::AppText(ui::Text::tr(QStringLiteral("auth.registerTitle")), ui::TextVariant::display);
    title->setObjectName(QStringLiteral("register.title"));
    auto *subtitle = new ui::AppText(ui::Text::tr(QStringLiteral("auth.registerSubtitle")), ui::TextVariant::body);
    subtitle->setMuted();
    auto *titles = new QWidget;
    auto *tl = new QVBoxLayout(titles);
    tl->setContentsMargins(0, 4, 0, 0);
    tl->setSpacing(6);
    tl->addWidget(title);
    tl->addWidget(subtitle);

    // The slot comes first because m_submit is given it. The callback runs changed(), which uses
    // m_create and m_consent, so nothing may be submitted before the constructor has made them.
    m_error = new screens::ErrorSlot(QStringLiteral("register.error"));
    m_submit = new screens::FormSubmit(
        this, [this] { changed(); }, m_error);

    ui::AppInput::Options nameOpt{.label = ui::Text::tr(QStringLiteral("auth.name")),
                                  .icon = ui::Icon("person", true),
                                  .autofillHints = {QStringLiteral("name")},
                                  .textCapitalization = ui::Capitalization::words};
    ui::AppInput::Options companyOpt{.label = ui::Text::tr(QStringLiteral("auth.company")),
                                     .note = ui::Text::tr(QStringLiteral("auth.companyHint")),
                                     .icon = ui::Icon("business", true),
                                     .autofillHints = {QStringLiteral("organizationName")}};
    ui::AppInput::Options emailOpt{.label = ui::Text::tr(QStringLiteral("auth.email")),
                                   .icon = ui::Icon("mail", true),
                                   .keyboardType = ui::KeyboardKind::email,
                                   .autofillHints = {QStringLiteral("email")},
                                   .autocorrect = false};
    // Submitting from this field calls submit() directly and so bypasses the button's disabled
    // state; the check at the start of submit() covers this path.
    ui::AppInput::Options passOpt{.label = ui::Text::tr(QStringLiteral("auth.password")),
                                  .note = ui::Text::tr(QStringLiteral("auth.passwordHint")),
                                  .icon = ui::Icon("lock", true),
                                  .obscure = true,
                                  .onSubmitted = [this] { submit(); },
                                  .autofillHints = {QStringLiteral("newPassword")}};

    // The consent line: texts and the two links wrapping as one sentence, the switch beside it.
    auto *sentence = new QWidget;
    auto *flow = new ui::FlowLayout(sentence, 4);
    flow->addWidget(caption("auth.agreePrefix"));
    flow->addWidget(new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.terms")),
                                     .onTap = [] { openServicePage("/terms"); },
                                     .color = &AppTheme::primary,
                                     .weight = ui::TextWeight::semibold,
                                     .size = 12.5}));
    flow->addWidget(caption("auth.agreeAnd"));
    flow->addWidget(new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.privacy")),
                                     .onTap = [] { openServicePage("/privacy"); },
                                     .color = &AppTheme::primary,
                                     .weight = ui::TextWeight::semibold,
                                     .size = 12.5}));
    // The switch has no text of its own beside it, so its name joins the same four keys that the
    // sentence shows. A new piece in the sentence has to be added here as well. The name is given
    // as a function, so the translations are looked up when it is called.
    m_consent = new ui::ToggleSwitch({.name = ui::Text::of([] {
                                          return i18n::tr(QStringLiteral("auth.agreePrefix")) + QLatin1Char(' ')
                                              + i18n::tr(QStringLiteral("auth.terms")) + QLatin1Char(' ')
                                              + i18n::tr(QStringLiteral("auth.agreeAnd")) + QLatin1Char(' ')
                                              + i18n::tr(QStringLiteral("auth.privacy"));
                                      })});
    m_consent->setObjectName(QStringLiteral("register.consent"));
    auto *consentRow = new QWidget;
    auto *cr = new QHBoxLayout(consentRow);
    cr->setContentsMargins(0, 0, 0, 0);
    cr->setSpacing(12);
    // The stretch gives the sentence all spare width to wrap in, and the switch keeps its own
    // size.
    cr->addWidget(sentence, 1);
    cr->addWidget(m_consent, 0, Qt::AlignVCenter);
    auto *consentCard = new ui::GlassCard(consentRow);
    consentCard->setVariant(ui::CardVariant::glass)->setHue(Hue::cyan)->setPadded(true);

    m_create = new ui::AppButton(ui::Text::tr(QStringLiteral("auth.createAccount")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                 [this] { submit(); });
    m_create->setExpand(true);
    m_create->setObjectName(QStringLiteral("register.create"));

    auto *have = new ui::AppText(ui::Text::tr(QStringLiteral("auth.haveAccount")), ui::TextVariant::body);
    have->setMuted();
    auto *signIn = new ui::AppLink({.text = ui::Text::tr(QStringLiteral("auth.signIn")),
                                    .onTap = [this] { screens::open(this, QStringLiteral("/login")); },
                                    .color = &AppTheme::primary,
                                    .weight = ui::TextWeight::medium,
                                    .size = 14});
    auto *haveRow = new QWidget;
    auto *hr = new QHBoxLayout(haveRow);
    hr->setContentsMargins(0, 0, 0, 0);
    hr->setSpacing(6);
    hr->addStretch(1);
    hr->addWidget(have);
    hr->addWidget(signIn);
    hr->addStretch(1);

    auto *screen = auth::centredPage();
    screen->addChild(
        auth::centredColumn({brand, titles, m_error, field(m_name, "name", nameOpt), field(m_company, "company", companyOpt),
                             field(m_email, "email", emailOpt), field(m_password, "password", passOpt), consentCard, m_create, haveRow},
                            16));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(screen);

    // Connected last, when everything changed() touches exists. The company has no rule in
    // isValid(), so its edits just lead to the same result again.
    for (ui::TextController *c : {m_name, m_company, m_email, m_password})
        connect(c, &ui::TextController::textChanged, this, &RegisterScreen::changed);
    connect(m_consent, &ui::ToggleSwitch::toggled, this, &RegisterScreen::changed);
    // No signal has come yet, so this call sets the first state: the empty fields are not valid
    // and the button starts disabled.
    changed();
}

ui::ErrorBox *RegisterScreen::errorBox() const { return m_submit->errorBox(); }

bool RegisterScreen::isBusy() const { return m_submit->isBusy(); }

// Runs after edits, after the switch and as the callback given to m_submit. Busy and disabled are
// set apart: while a valid form is being sent the button is busy but not disabled.
void RegisterScreen::changed()
{
    m_create->setBusy(isBusy());
    m_create->setDisabled(!isValid(m_name->text(), m_email->text(), m_password->text(), m_consent->isOn()));
}

void RegisterScreen::submit()
{
    // A second submit during a running one is dropped here, as is one from the password field
    // while the form is incomplete.
    if (isBusy() || !isValid(m_name->text(), m_email->text(), m_password->text(), m_consent->isOn()))
        return;
    // An empty company is none; one of blanks is sent as it is.
    std::optional<QString> company;
    if (!m_company->text().isEmpty())
        company = m_company->text();
    // The texts are copied into the closure, so edits made while the request runs do not change
    // what is sent. The address of each capture goes to registerAccount(), which is why it takes
    // pointers to const.
    m_submit->run([company, email = m_email->text(), name = m_name->text(),
                   password = m_password->text()] { return registerAccount(&company, &email, &name, &password); },
                  {.keep = [](const QJsonValue &) {
                      // Also when the page is gone meanwhile: the navigation does not need it.
                      screens::go(QStringLiteral("/"));
                      // After the next frame: the overview is drawn before the check opens over it.
                      QTimer::singleShot(0, [] { screens::open(nullptr, QStringLiteral("/verify-email")); });
                  }});
}

} // namespace qm
