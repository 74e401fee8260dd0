#include "features/sites/site_new_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/shared/form_submit.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/slot.h"
#include "ui/feedback/error_box.h"
#include "ui/feedback/toast.h"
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

bool validForm(const QString &name, const QString &address)
{
    return name.trimmed().size() >= 2 && validUrl(address.trimmed());
}

} // namespace site_new

SiteNewScreen::SiteNewScreen(QWidget *parent) : ui::AppScreen({.title = Text::tr(QStringLiteral("sites.add"))}, {}, parent)
{
    m_name = new ui::TextController(QString(), this);
    m_address = new ui::TextController(QString(), this);

    auto *intro = (new ui::AppText(Text::tr(QStringLiteral("sites.addText")), ui::TextVariant::body))->setMuted();
    m_errorSlot = new screens::Slot;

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
    addChild(m_errorSlot);
    addChild(nameField);
    addChild(m_addressField);
    addChild(hintCard);
    addChild(new ui::HRow({m_button}, 0));
    redraw();
}

bool SiteNewScreen::isValid() const { return site_new::validForm(m_name->text(), m_address->text()); }

void SiteNewScreen::onUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Blanks typed or pasted at either end go at once.
    if (trimmed != text) {
        m_address->setText(trimmed);
        if (QLineEdit *line = m_addressField->lineEdit()) {
            line->setText(trimmed);
            line->setCursorPosition(int(trimmed.size()));
        }
    }
    redraw();
}

void SiteNewScreen::redraw()
{
    m_button->setBusy(m_busy);
    m_button->setDisabled(!isValid());
    m_errorSlot->set(m_error ? new ui::ErrorBox(m_error) : nullptr);
}

QCoro::Task<> SiteNewScreen::submit()
{
    QPointer self(this);
    m_busy = true;
    m_error = nullptr;
    redraw();
    const QJsonObject body{{QStringLiteral("name"), m_name->text().trimmed()},
                           {QStringLiteral("url"), m_address->text().trimmed()},
                           {QStringLiteral("crawl"), true}};
    std::exception_ptr failure;
    QJsonValue reply;
    try {
        reply = co_await api::addSite(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        providers::appContainer->invalidate(providers::sitesProvider);
        providers::appContainer->invalidate(providers::overviewProvider);
        Toast::success(i18n::tr(QStringLiteral("sites.added")));
        if (self) {
            self->m_busy = false;
            // The site's page in place of the form: going back returns to what opened the form.
            screens::replace(self, Routes::site(models::js(models::asJson(reply), QStringLiteral("id"))));
        }
        co_return;
    }
    if (self) {
        self->m_error = failure;
        self->m_busy = false;
        self->redraw();
    }
}

} // namespace qm
