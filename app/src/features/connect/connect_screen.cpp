/*
 * Keeps two things, the last scan's states and the tool being changed, and rebuilds the whole card
 * list from them in render(). The constructor draws what is already known and starts a scan. A
 * card's button starts toggle(), which marks its tool busy, connects or disconnects it, tells the
 * outcome in a toast and scans again. Both coroutines can resume after the page has been deleted,
 * so they hold it through a QPointer and check that before touching members again.
 */
#include "features/connect/connect_screen.h"
#include "core/api/api_error.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/auth/session.h"
#include "core/i18n.h"
#include "features/connect/client_card.h"
#include "features/shared/screen_actions.h"
#include "ui/feedback/toast.h"
#include "ui/icon.h"
#include "ui/layout/skeleton.h"
#include "ui/layout/slot.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace qm {

namespace {

using ui::AppText;
using ui::Text;
using ui::TextVariant;

const QString kConnectArea = QStringLiteral("connect");

// The round badge of the page's header: a bolt on the primary colour's tint.
class BoltBadge : public ui::KitWidget {
public:
    BoltBadge() { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &t = th();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(ColorAlpha::op(t.primary, 0.35), 1));
        p.setBrush(ColorAlpha::op(t.primary, 0.14));
        p.drawEllipse(box);
        ui::paintIcon(&p, box, ui::Icon("bolt"), 22, t.primary);
    }
};

QWidget *headerCard()
{
    auto *heading = new AppText(Text::tr(QStringLiteral("connect.heading")), TextVariant::heading);
    auto *lead = (new AppText(Text::tr(QStringLiteral("connect.lead")), TextVariant::body))->setMuted();
    auto *texts = new ui::VCol({heading, lead}, 6);
    auto *row = new ui::HRow({new BoltBadge, texts}, 16, ui::CrossAxis::center);
    row->setFill(texts);
    return new ui::GlassCard(row);
}

QString descKey(AiClientId id) { return QStringLiteral("connect.clients.") + aiClientName(id) + QStringLiteral(".desc"); }
QString nameKey(AiClientId id) { return QStringLiteral("connect.clients.") + aiClientName(id) + QStringLiteral(".name"); }

// The error toast's text for a failed connect or disconnect.
QString failureText(const std::exception_ptr &failure)
{
    // Rethrowing lets the handlers sort the failure by type, so the pointer must not be null. They
    // are tried from the top: the specific types stand before std::exception and the catch-all.
    try {
        std::rethrow_exception(failure);
    } catch (const AiConnectError &e) {
        // A missing detail becomes an empty string, and trimmed() then removes the space a text
        // ending in the detail would leave.
        const i18n::Params detail{{QStringLiteral("detail"), e.detail.value_or(QString())}};
        return i18n::tr(QStringLiteral("connect.errors.") + e.code, detail).trimmed();
    } catch (const ApiError &e) {
        // Only the plan error has a text of its own here; other API errors show the message they
        // carry.
        if (e.code == QLatin1String("plan_required"))
            return i18n::tr(QStringLiteral("connect.errors.plan"));
        return e.message;
    } catch (const std::exception &e) {
        const i18n::Params detail{{QStringLiteral("detail"), QString::fromUtf8(e.what())}};
        return i18n::tr(QStringLiteral("connect.errors.io"), detail).trimmed();
    } catch (...) {
        const i18n::Params detail{{QStringLiteral("detail"), QString()}};
        return i18n::tr(QStringLiteral("connect.errors.io"), detail).trimmed();
    }
}

} // namespace

// The frame's refresh button scans again; it lives inside the page, so the page is there
// whenever it is pressed.
ConnectScreen::ConnectScreen(QWidget *parent)
    : ui::AppScreen({.title = Text::tr(QStringLiteral("connect.title")), .onRefresh = [this] { async::detach(scan(), kConnectArea); }}, {},
                    parent)
{
    // The slot has to exist before render() fills it.
    m_cards = new ui::Slot;
    addChild(headerCard());
    addChild(m_cards);
    addChild((new AppText(Text::tr(QStringLiteral("connect.safety")), TextVariant::caption))->setFaint());
    // An earlier scan's result shows at once, and without one render() puts up the skeleton. This
    // first render() emits shown() before a caller can have connected to it.
    m_states = AiConnect::lastScan();
    render();
    async::detach(scan(), kConnectArea);
}

QString ConnectScreen::nameOf(AiClientId id) { return i18n::tr(nameKey(id)); }

QCoro::Task<> ConnectScreen::scan()
{
    // Taken before the wait, while the page surely exists; afterwards it reads null if the page
    // was deleted.
    QPointer self(this);
    const QList<AiClientState> states = co_await AiConnect::scan();
    if (!self)
        co_return;
    // m_busy is left alone, so a refresh during a toggle redraws the cards with their buttons
    // still held.
    self->m_states = states;
    self->render();
}

// The state comes by value: the coroutine needs its own copy, since render() replaces the card
// whose callback supplied it.
QCoro::Task<> ConnectScreen::toggle(AiClientState state)
{
    QPointer self(this);
    m_busy = state.id;
    render();
    const QString name = nameOf(state.id);
    const i18n::Params params{{QStringLiteral("name"), name}};
    std::exception_ptr failure;
    try {
        if (state.status == AiStatus::connected) {
            co_await AiConnect::disconnect(state.id);
            Toast::success(i18n::tr(QStringLiteral("connect.disconnected"), params));
        } else {
            // The device name is fetched first; if that throws, connect() is not called and the
            // failure is reported like any other.
            const QString device = co_await session::deviceName();
            co_await AiConnect::connect(state.id, device);
            Toast::success(
                i18n::tr(state.id == AiClientId::claudeCode ? QStringLiteral("connect.connectedCode") : QStringLiteral("connect.connected"),
                         params));
        }
    } catch (...) {
        // A handler cannot co_await, so the failure is kept and the steps below, scan included,
        // run for both outcomes.
        failure = std::current_exception();
    }
    if (failure)
        Toast::error(failureText(failure));
    if (!self) {
        // The page is gone; the next visit still starts from the true state.
        co_await AiConnect::scan();
        co_return;
    }
    // The buttons come free before the scan, still with the earlier states; the scan then brings
    // the new ones.
    self->m_busy.reset();
    self->render();
    co_await self->scan();
}

void ConnectScreen::render()
{
    // No scan result yet is not the same as an empty one: an empty list skips the skeleton and
    // gives a column without cards.
    if (!m_states) {
        m_cards->set(new ui::SkeletonList(4, 84));
        Q_EMIT shown();
        return;
    }
    QList<QWidget *> cards;
    for (const AiClientState &state : *m_states) {
        // With no tool busy this is false for every card, and so is disabled. With one busy, its
        // own card gets busy and all the others disabled, which keeps a second change from being
        // started by a button.
        const bool busy = m_busy == state.id;
        connect::ClientCard::Options o{.state = state,
                                       .icon = connect::ClientCard::iconOf(state.id),
                                       .nameKey = nameKey(state.id),
                                       .descKey = descKey(state.id),
                                       .busy = busy,
                                       .disabled = m_busy.has_value() && !busy,
                                       .onToggle = [this, state] { async::detach(toggle(state), kConnectArea); }};
        cards << new connect::ClientCard(o);
    }
    // A plain column: the kit's VCol keeps to its preferred height, which would cut cards
    // whose texts wrap in a narrow window.
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    for (QWidget *card : cards)
        column->addWidget(card);
    // The list goes in once it is complete, and shown() follows, so a listener finds the new cards
    // in place.
    m_cards->set(list);
    Q_EMIT shown();
}

} // namespace qm
