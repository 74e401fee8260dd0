#include "features/more/leads_screen.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/more/lead_sheet.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/layout/slot.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace leads_screen {
namespace {

// The badge tone of a lead's status.
Tone _tone(const QString &status)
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

} // namespace
} // namespace leads_screen

namespace {

ui::AppButton *contactButton(ui::Text label, ui::ButtonVariant variant, const char *icon, QString url, bool web)
{
    auto *b = new ui::AppButton(std::move(label), variant, ui::ButtonSize::sm, [url, web] {
        async::detach(web ? links::openWeb(url) : links::openExternal(url), QStringLiteral("leads"));
    });
    b->setIcon(ui::Icon(icon));
    return b;
}

QWidget *leadCard(const QJsonObject &lead, std::function<void()> onTap)
{
    const Lead view(lead);
    const QString status = view.status();
    QList<QWidget *> head;
    head << new ui::AppBadge(ui::Text::of([status] { return i18n::trOr(QStringLiteral("leads.status.") + status, status); }),
                             leads_screen::_tone(status));
    if (const auto rating = view.rating())
        head << new ui::AppBadge(leads_screen::ratingText(*rating, view.reviews()), Tone::accent);
    if (const auto site = view.siteStatus(); site && !site->isEmpty()) {
        const QString s = *site;
        const Tone tone = s == QLatin1String("none") ? Tone::warning : s == QLatin1String("ok") ? Tone::success : Tone::neutral;
        head << new ui::AppBadge(ui::Text::of([s] { return i18n::trOr(QStringLiteral("leads.site.") + s, s); }), tone);
    }
    auto *spacer = new QWidget;
    head << spacer;
    const QJsonValue created = lead.value(QStringLiteral("createdAt"));
    head << ui::mutedCaption(ui::Text::of([created] { return format::fmtAgo(created); }));
    auto *top = new ui::HRow(head, 6, ui::CrossAxis::center);
    top->setFill(spacer);

    QList<QWidget *> parts{top};
    parts << (new ui::AppText(models::js(lead, QStringLiteral("name")), ui::TextVariant::label))->setWeight(ui::TextWeight::semibold);
    if (const auto address = view.address(); address && !address->isEmpty())
        parts << ui::mutedCaption(*address)->setMaxLines(1);
    const QString query = view.query();
    parts << ui::mutedCaption(ui::Text::of([query] { return i18n::tr(QStringLiteral("leads.query")) + QStringLiteral(": ") + query; }));

    QList<QWidget *> buttons;
    if (const auto phone = view.phone(); phone && !phone->isEmpty()) {
        buttons << contactButton(ui::Text::tr(QStringLiteral("leads.call")), ui::ButtonVariant::accent, "call",
                                 leads_screen::callUrl(*phone), false);
        buttons << contactButton(QStringLiteral("WhatsApp"), ui::ButtonVariant::secondary, "chat", leads_screen::chatUrl(*phone), false);
    }
    if (const auto email = view.email(); email && !email->isEmpty())
        buttons << contactButton(ui::Text::tr(QStringLiteral("leads.email")), ui::ButtonVariant::secondary, "mail",
                                 leads_screen::mailUrl(*email), false);
    if (const auto web = view.website(); web && !web->isEmpty())
        buttons << contactButton(ui::Text::tr(QStringLiteral("leads.web")), ui::ButtonVariant::ghost, "language",
                                 leads_screen::webUrl(*web), true);
    if (!buttons.isEmpty())
        parts << new ui::HRow(buttons, 8, ui::CrossAxis::center, ui::MainAxis::start, true);
    return ui::GlassCard::column(parts, 8, Hue::cyan, std::move(onTap));
}

} // namespace

namespace leads_screen {

const QStringList &statuses()
{
    static const QStringList list{QStringLiteral("new"), QStringLiteral("contacted"), QStringLiteral("won"), QStringLiteral("lost"),
                                  QStringLiteral("ignored")};
    return list;
}

QString callUrl(const QString &phone) { return QStringLiteral("tel:") + phone; }

QString chatUrl(const QString &phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return QStringLiteral("https://wa.me/") + digits;
}

QString mailUrl(const QString &email) { return QStringLiteral("mailto:") + email; }

QString webUrl(const QString &website)
{
    const bool hasScheme = website.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                           || website.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return hasScheme ? website : QStringLiteral("https://") + website;
}

QString ratingText(double rating, std::optional<qint64> reviews)
{
    QString text = QStringLiteral("★ ") + format::fmtNumber(rating, 1);
    if (reviews && *reviews >= 1)
        text += QStringLiteral(" (") + QString::number(*reviews) + QLatin1Char(')');
    return text;
}

} // namespace leads_screen

LeadsScreen::LeadsScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("leads.title")),
                     .onRefresh = [this] { screens::startRefresh(providers::leadsProvider(filter())); }},
                    {}, parent)
{
    QList<ui::SegmentOption<QString>> options;
    for (const QString &s : leads_screen::statuses())
        options.append({s, ui::Text::tr(QStringLiteral("leads.status.") + s), std::nullopt});
    options.append({QStringLiteral("all"), ui::Text::tr(QStringLiteral("common.all")), std::nullopt});
    auto *selector = new ui::Segmented<QString>(options, m_filter, [this](QString f) { setFilter(f); }, true);
    addChild(selector);
    m_body = new screens::Slot;
    addChild(m_body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/leads"), ui::Text::tr(QStringLiteral("leads.searchWeb")))}, 0));
    showFilter();
}

void LeadsScreen::setFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    if (auto *selector = findChild<ui::Segmented<QString> *>())
        selector->setValue(filter);
    showFilter();
}

void LeadsScreen::showFilter()
{
    m_body->set(new screens::CellBody<providers::Maps>(
        providers::leadsProvider(m_filter),
        [this](const providers::Maps &leads) -> QWidget * {
            if (leads.isEmpty()) {
                ui::EmptyState::Options o{.icon = ui::Icon("call"),
                                          .title = ui::Text::tr(QStringLiteral("leads.empty")),
                                          .text = ui::Text::tr(QStringLiteral("leads.emptyText"))};
                return new ui::EmptyState(o);
            }
            ui::LazyList::Rows rows;
            rows.count = int(leads.size());
            rows.build = [this, leads](int i) {
                const QJsonObject &lead = leads[i];
                // A lead without an id opens no sheet: its changes could not be saved.
                return leadCard(lead, models::js(lead, QStringLiteral("id")).isEmpty()
                                          ? std::function<void()>()
                                          : [this, lead] { async::detach(_open(lead), QStringLiteral("leads")); });
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 100}, std::move(rows))}, 0);
        },
        [] { return new ui::SkeletonList(5, 100); }));
}

QCoro::Task<> LeadsScreen::_open(QJsonObject lead)
{
    // Arguments as locals: temporaries inside co_await are destroyed twice by g++ 12.
    const QString title = models::js(lead, QStringLiteral("name"));
    const std::function<QWidget *(ui::AppSheet &)> body = [lead](ui::AppSheet &sheet) -> QWidget * {
        return new more::LeadSheet(lead, &sheet);
    };
    co_await feedback::showAppSheet(this, title, body);
}

} // namespace qm
