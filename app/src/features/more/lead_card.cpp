/*
 * Builds a lead's card and refills it in place. The parts a lead has are coded as a bit mask, the
 * shape. The constructor creates widgets for that shape and then hands over to the same fill step
 * that refill uses, so texts, tones and handlers are set in one place. A card keeps its shape for
 * life: refill accepts only a lead with an equal mask, and the optional widgets stay null where
 * their bit is off.
 */
#include "features/more/lead_card.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/more/leads_screen.h"
#include "ui/brand/brand_parts.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"

namespace qm::more {

namespace {

// Each part has its own bit, so any mix of parts gives a distinct sum and two cards can be
// compared with one integer test.
enum LeadPart { ratingPart = 1, sitePart = 2, addressPart = 4, phonePart = 8, mailPart = 16, webPart = 32 };

// The badge tone of a lead's status.
Tone leadTone(const QString &status)
{
    if (status == QLatin1String("new"))
        return Tone::brand;
    if (status == QLatin1String("contacted"))
        return Tone::info;
    if (status == QLatin1String("won"))
        return Tone::success;
    if (status == QLatin1String("lost"))
        return Tone::danger;
    return Tone::neutral;
}

// A status other than "none" and "ok" still gets a badge, in the neutral tone.
Tone siteTone(const QString &s)
{
    return s == QLatin1String("none") ? Tone::warning : s == QLatin1String("ok") ? Tone::success : Tone::neutral;
}

bool leadHasText(const std::optional<QString> &s) { return s && !s->isEmpty(); }

ui::AppButton *contactButton(ui::Text label, ui::ButtonVariant variant, const char *icon)
{
    auto *b = new ui::AppButton(std::move(label), variant, ui::ButtonSize::sm);
    b->setIcon(ui::Icon(icon));
    return b;
}

// Copies the address into the handler, so the handler does not depend on the lead it came from.
// Web pages and the tel:, mailto: and chat addresses go through different openers, chosen by the
// flag.
std::function<void()> leadOpener(QString url, bool web)
{
    return [url, web] { async::detach(web ? links::openWeb(url) : links::openExternal(url), QStringLiteral("leads")); };
}

} // namespace

// A lead with a rating and a phone but nothing else gives 1 | 8 = 9. Empty text counts as absent,
// while a rating counts as soon as it is present, even when it is 0.
int LeadCard::shapeOf(const QJsonObject &lead)
{
    const Lead view(lead);
    return (view.rating() ? ratingPart : 0) | (leadHasText(view.siteStatus()) ? sitePart : 0)
        | (leadHasText(view.address()) ? addressPart : 0) | (leadHasText(view.phone()) ? phonePart : 0)
        | (leadHasText(view.email()) ? mailPart : 0) | (leadHasText(view.website()) ? webPart : 0);
}

LeadCard::LeadCard(const QJsonObject &lead, std::function<void()> onTap, QWidget *parent)
    : ui::GlassCard(nullptr, parent), m_shape(shapeOf(lead))
{
    QList<QWidget *> head;
    head << (m_status = new ui::AppBadge(QString(), Tone::neutral));
    if (m_shape & ratingPart)
        head << (m_rating = new ui::AppBadge(QString(), Tone::accent));
    if (m_shape & sitePart)
        head << (m_site = new ui::AppBadge(QString(), Tone::neutral));
    // The empty widget takes the row's spare width, which pushes the age to the right edge.
    auto *spacer = new QWidget;
    head << spacer;
    head << (m_age = ui::mutedCaption(QString()));
    auto *top = new ui::HRow(head, 6, ui::CrossAxis::center);
    top->setFill(spacer);

    QList<QWidget *> parts{top};
    parts << (m_name = (new ui::AppText(QString(), ui::TextVariant::label))->setWeight(ui::TextWeight::semibold));
    if (m_shape & addressPart)
        parts << (m_address = ui::mutedCaption(QString())->setMaxLines(1));
    parts << (m_query = ui::mutedCaption(QString()));

    QList<QWidget *> buttons;
    // The call and chat buttons share one bit and are created together, so fill needs to test only
    // the first of them.
    if (m_shape & phonePart) {
        buttons << (m_call = contactButton(ui::Text::tr(QStringLiteral("leads.call")), ui::ButtonVariant::accent, "call"));
        buttons << (m_chat = contactButton(QStringLiteral("WhatsApp"), ui::ButtonVariant::secondary, "chat"));
    }
    if (m_shape & mailPart)
        buttons << (m_mail = contactButton(ui::Text::tr(QStringLiteral("leads.email")), ui::ButtonVariant::secondary, "mail"));
    if (m_shape & webPart)
        buttons << (m_web = contactButton(ui::Text::tr(QStringLiteral("leads.web")), ui::ButtonVariant::ghost, "language"));
    if (!buttons.isEmpty())
        parts << new ui::HRow(buttons, 8, ui::CrossAxis::center, ui::MainAxis::start, true);

    setColumn(parts, 8);
    fill(lead, std::move(onTap));
}

bool LeadCard::refill(const QJsonObject &lead, std::function<void()> onTap)
{
    // Compared before anything is changed: on false the card still shows its old lead in full.
    if (shapeOf(lead) != m_shape)
        return false;
    fill(lead, std::move(onTap));
    return true;
}

void LeadCard::fill(const QJsonObject &lead, std::function<void()> onTap)
{
    const Lead view(lead);
    const QString status = view.status();
    // A status without a translation is shown as it was sent.
    m_status->setText(ui::Text::of([status] { return i18n::trOr(QStringLiteral("leads.status.") + status, status); }));
    m_status->setTone(leadTone(status));
    // The badge exists only when the rating bit is set, and the lead has the card's shape, so the
    // optional holds a value here. The same rule covers the other dereferences below.
    if (m_rating)
        m_rating->setText(leads_screen::ratingText(*view.rating(), view.reviews()));
    if (m_site) {
        const QString s = *view.siteStatus();
        m_site->setText(ui::Text::of([s] { return i18n::trOr(QStringLiteral("leads.site.") + s, s); }));
        m_site->setTone(siteTone(s));
    }
    const QJsonValue created = lead.value(QStringLiteral("createdAt"));
    m_age->setText(ui::Text::of([created] { return format::fmtAgo(created); }));
    m_name->setText(models::js(lead, QStringLiteral("name")));
    if (m_address)
        m_address->setText(*view.address());
    const QString query = view.query();
    m_query->setText(ui::Text::of([query] { return i18n::tr(QStringLiteral("leads.query")) + QStringLiteral(": ") + query; }));
    if (m_call) {
        // Set on each fill, as the old handlers carry the previous lead's phone number.
        m_call->setOnPressed(leadOpener(leads_screen::callUrl(*view.phone()), false));
        m_chat->setOnPressed(leadOpener(leads_screen::chatUrl(*view.phone()), false));
    }
    if (m_mail)
        m_mail->setOnPressed(leadOpener(leads_screen::mailUrl(*view.email()), false));
    if (m_web)
        m_web->setOnPressed(leadOpener(leads_screen::webUrl(*view.website()), true));
    // Passed on even when empty, so that a lead without a tap action does not keep the one of the
    // lead before it.
    setOnTap(std::move(onTap));
}

} // namespace qm::more
