/*
 * Shows the leads of one status at a time and opens a sheet for the lead that is tapped. The
 * chosen filter is the state that ties the screen together: it selects the provider to watch, the
 * segment to mark and the list to refresh. A change of filter puts a new body into the slot, which
 * then shows a skeleton, the empty state or a lazy list of cards. The helpers at the top turn a
 * lead's raw contact data into addresses and are shared with the card and the sheet.
 */
#include "features/more/leads_screen.h"
#include "core/api/models.h"
#include "core/api/providers.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/more/lead_card.h"
#include "features/more/lead_sheet.h"
#include "features/shared/cell_body.h"
#include "features/shared/screen_actions.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/dialogs.h"
#include "ui/layout/empty_state.h"
#include "ui/layout/lazy_list.h"
#include "ui/layout/segmented.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"

namespace qm {

namespace leads_screen {

// Built once and returned by reference. The segments here and the buttons of the lead sheet both
// follow this order, and each entry is also the end of a translation key.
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

// A rating of 4.6 with 12 reviews gives "★ 4.6 (12)"; with 0 reviews or no count the brackets are
// left out.
QString ratingText(double rating, std::optional<qint64> reviews)
{
    QString text = QStringLiteral("★ ") + format::fmtNumber(rating, 1);
    if (reviews && *reviews >= 1)
        text += QStringLiteral(" (") + QString::number(*reviews) + QLatin1Char(')');
    return text;
}

} // namespace leads_screen

// The refresh action asks for the filter when it runs, so it reloads the list shown at that moment
// and not the one the screen opened with.
LeadsScreen::LeadsScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("leads.title")),
                     .onRefresh = [this] { screens::startRefresh(providers::leadsProvider(filter())); }},
                    {}, parent)
{
    QList<ui::SegmentOption<QString>> options;
    for (const QString &s : leads_screen::statuses())
        options.append({s, ui::Text::tr(QStringLiteral("leads.status.") + s), std::nullopt});
    // "all" is not a lead status, so it is added here and kept out of the shared list; otherwise
    // the lead sheet would offer it as a button.
    options.append({QStringLiteral("all"), ui::Text::tr(QStringLiteral("common.all")), std::nullopt});
    auto *selector = new ui::Segmented<QString>(
        options, m_filter, [this](QString f) { setFilter(f); }, true);
    addChild(selector);
    // The slot must exist before showFilter runs at the end, because that call fills it.
    m_body = new ui::Slot;
    addChild(m_body);
    addChild(new ui::HRow({ui::webLink(QStringLiteral("/leads"), ui::Text::tr(QStringLiteral("leads.searchWeb")))}, 0));
    showFilter();
}

// Serves both a press on the selector and a call from code. The new value is stored before the
// selector is set, so if the selector reports the change back, that second call ends at the
// equality test.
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
    m_body->set(new screens::CellBody<providers::Rows>(
        providers::leadsProvider(m_filter),
        [this](const providers::Rows &leads) -> QWidget * {
            if (leads.isEmpty()) {
                ui::EmptyState::Options o{.icon = ui::Icon("call"),
                                          .title = ui::Text::tr(QStringLiteral("leads.empty")),
                                          .text = ui::Text::tr(QStringLiteral("leads.emptyText"))};
                return new ui::EmptyState(o);
            }
            // A lead without an id opens no sheet: its changes could not be saved.
            const auto tapOf = [this](const QJsonObject &lead) {
                // The handler holds its own copy of the lead, so it does not refer to the row or
                // the list it came from.
                return models::js(lead, QStringLiteral("id")).isEmpty() ? std::function<void()>() : [this, lead] {
                    async::detach(_open(lead), QStringLiteral("leads"));
                };
            };
            ui::LazyList::Rows rows;
            // A lead is decoded when its card comes into view.
            rows.count = leads.size();
            // The row functions hold their own copy of the list, since they are called after this
            // builder has returned.
            rows.build = [leads, tapOf](int i) -> QWidget * {
                const QJsonObject lead = leads.at(i);
                return new more::LeadCard(lead, tapOf(lead));
            };
            // False means the row cannot be reused: it is not a lead card, or its parts differ
            // from those of the new lead.
            rows.rebind = [leads, tapOf](QWidget *row, int i) {
                auto *card = qobject_cast<more::LeadCard *>(row);
                if (!card)
                    return false;
                const QJsonObject lead = leads.at(i);
                return card->refill(lead, tapOf(lead));
            };
            return new ui::VCol({ui::LazyList::keep(m_list, {.spacing = 16, .estimatedRowHeight = 100}, std::move(rows))}, 0);
        },
        [] { return new ui::SkeletonList(5, 100); }));
}

// Takes the lead by value: the coroutine is suspended while the sheet is open, and a reference to
// the caller's lead could dangle by then.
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
