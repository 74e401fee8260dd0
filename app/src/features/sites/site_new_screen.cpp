/*
 * Runs the form for a new site: both text controllers feed one redraw, which derives the button's
 * state from the current texts and from the running submission. The address is trimmed as it
 * changes, before that redraw. Sending goes through FormSubmit, which is given the request, the
 * success toast and two steps that take the reply: one invalidates the site list and the overview,
 * the other opens the new site's page.
 */
#include "features/sites/site_new_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/error_slot.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/error_box.h"
#include "ui/layout/app_input.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"
#include <QLineEdit>
#include <QRegularExpression>

namespace qm {

namespace {

using ui::Text;

} // namespace

namespace site_new {

bool validUrl(const QString &trimmed)
{
    static const QRegularExpression re(QStringLiteral("^https?://[^\\s/]+\\.[^\\s/]+"));
    return re.match(trimmed).hasMatch();
}

// Sizes are taken after trimming, so " A " counts as 1 and fails; QString counts UTF-16 units, so
// a character outside the basic plane counts as 2.
bool validForm(const QString &name, const QString &address) { return name.trimmed().size() >= 2 && validUrl(address.trimmed()); }

} // namespace site_new

SiteNewScreen::SiteNewScreen(QWidget *parent) : ui::AppScreen({.title = Text::tr(QStringLiteral("sites.add"))}, {}, parent)
{
    m_name = new ui::TextController(QString(), this);
    m_address = new ui::TextController(QString(), this);

    auto *intro = (new ui::AppText(Text::tr(QStringLiteral("sites.addText")), ui::TextVariant::body))->setMuted();
    auto *errors = new screens::ErrorSlot(QStringLiteral("sites.new.error"));
    m_submit = new screens::FormSubmit(
        this, [this] { redraw(); }, errors);

    // Must exist before the options of both fields, because their Enter handlers are given this
    // pointer.
    m_button = new ui::AppButton(Text::tr(QStringLiteral("sites.addAndCrawl")), ui::ButtonVariant::accent, ui::ButtonSize::md,
                                 [this] { async::detach(submit(), QStringLiteral("sites")); });
    ui::AppInput::Options name{.label = Text::tr(QStringLiteral("sites.name")),
                               .hint = Text::tr(QStringLiteral("sites.nameHint")),
                               .icon = ui::Icon("sell"),
                               .onSubmitted = screens::FormSubmit::enterPresses(m_button)};
    auto *nameField = new ui::AppInput(m_name, name);

    ui::AppInput::Options address{.label = Text::tr(QStringLiteral("sites.url")),
                                  .hint = QStringLiteral("https://example.com"),
                                  .icon = ui::Icon("public"),
                                  .keyboardType = ui::KeyboardKind::url,
                                  .onSubmitted = screens::FormSubmit::enterPresses(m_button),
                                  .autocorrect = false};
    m_addressField = new ui::AppInput(m_address, address);

    auto *hint = (new ui::AppText(Text::tr(QStringLiteral("sites.addHint")), ui::TextVariant::caption))->setMuted();
    auto *hintCard = new ui::GlassCard(hint);
    hintCard->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);

    // Typed, pasted or set: every change of the fields redraws the form.
    connect(m_name, &ui::TextController::textChanged, this, [this] { redraw(); });
    connect(m_address, &ui::TextController::textChanged, this, [this](const QString &text) { onUrl(text); });

    addChild(intro);
    addChild(errors);
    addChild(nameField);
    addChild(m_addressField);
    addChild(hintCard);
    addChild(new ui::HRow({m_button}, 0));
    // Sets the first state: both fields are empty, so the button starts out disabled.
    redraw();
}

bool SiteNewScreen::isValid() const { return site_new::validForm(m_name->text(), m_address->text()); }

void SiteNewScreen::onUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blanks typed or pasted at either end go at once.
    if (trimmed != text) {
        // Setting the text reports a change and enters onUrl again; that inner call finds nothing
        // left to trim and only redraws, so the recursion ends after one step.
        m_address->setText(trimmed);
        // The visible line may be absent; when it is there, it gets the trimmed text too, and the
        // cursor goes to the end.
        if (QLineEdit *line = m_addressField->lineEdit()) {
            line->setText(trimmed);
            line->setCursorPosition(int(trimmed.size()));
        }
    }
    redraw();
}

// Relies on m_button and m_submit being set. It can be called any number of times, as it only
// derives the button's state from current values.
void SiteNewScreen::redraw()
{
    m_button->setBusy(isBusy());
    m_button->setDisabled(!isValid());
}

bool SiteNewScreen::isBusy() const { return m_submit->isBusy(); }

// The error is read from the box that shows it, so no second copy has to be kept in step; no box
// means no error.
std::exception_ptr SiteNewScreen::error() const
{
    ui::ErrorBox *box = m_submit->errorBox();
    return box ? box->error() : nullptr;
}

// Validity is not checked here: the button is disabled while isValid is false. Both texts are
// trimmed just as validForm trims them, so what was checked is what is sent.
QCoro::Task<> SiteNewScreen::submit()
{
    const QJsonObject body{{QStringLiteral("name"), m_name->text().trimmed()},
                           {QStringLiteral("url"), m_address->text().trimmed()},
                           {QStringLiteral("crawl"), true}};
    // The request captures its own copy of the body, so edits made to the fields after this point
    // do not change what is sent.
    return m_submit->sent([body] { return api::addSite(body); },
                          {.toast = i18n::tr(QStringLiteral("sites.added")),
                           .keep =
                               [](const QJsonValue &) {
                                   // Both providers hold data that the new site changes, so they
                                   // are marked stale and do not go on showing the state before
                                   // it.
                                   providers::appContainer->invalidate(providers::sitesProvider);
                                   providers::appContainer->invalidate(providers::overviewProvider);
                               },
                           // The site's page in place of the form: going back returns to what opened the form.
                           .then =
                               [this](const QJsonValue &reply) {
                                   // The new site's id is known only from the reply, so the page
                                   // can be opened only once that is in.
                                   screens::replace(this, Routes::site(models::js(models::asJson(reply), QStringLiteral("id"))));
                               }});
}

} // namespace qm
