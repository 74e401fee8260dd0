/*
 * Shows one content item with its status, figures and links, and lets writers approve, schedule,
 * reject or publish it. The body is built from the item together with m_canWrite, m_channel and
 * m_busy, so a change to one of these rebuilds it. The actions share one path: poster() packs the
 * request, act() runs it through m_actions under a busy name, and refresh() then invalidates what
 * shows the item. Approving starts at once, while the other three open a sheet first. Sheets and
 * requests can outlast the page, so they hold guarded pointers or copied ids.
 */
#include "features/sites/content_item_screen.h"
#include "core/api/calls_site.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "core/state/app_container.h"
#include "core/state/watcher.h"
#include "features/shared/can_write.h"
#include "features/shared/screen_actions.h"
#include "features/shared/texts.h"
#include "ui/brand/brand_parts.h"
#include "ui/feedback/dialogs.h"
#include "ui/feedback/toast.h"
#include "ui/layout/app_input.h"
#include "ui/layout/skeleton.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_link.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include "ui/text_controller.h"
#include <QRegularExpression>

namespace qm {

namespace {

using ui::AppButton;
using ui::AppText;
using ui::ButtonSize;
using ui::ButtonVariant;
using ui::Text;
using ui::TextVariant;

const QString kApprove = QStringLiteral("approve");
// Serves only as a busy name: scheduling is sent as an approval that carries a date. The other
// three names are both the busy name and the action sent to the server.
const QString kSchedule = QStringLiteral("schedule");
const QString kReject = QStringLiteral("reject");
const QString kPublish = QStringLiteral("publish");

using screens::trText;

// Bodies and actions are built outside the coroutines: g++ 12 mishandles braced
// temporaries in coroutine frames.
std::function<QCoro::Task<QJsonValue>()> poster(const QString &siteId, const QString &itemId, const QString &action,
                                                const QJsonObject &body)
{
    // Nothing is sent until the returned function is called. It holds copies of the ids and the
    // body, so it does not depend on the page that made it.
    return [siteId, itemId, action, body] { return api::contentAction(siteId, itemId, action, body); };
}
// An empty note is still sent, as an empty string, so the "note" key is there in every rejection.
QJsonObject noteBody(const QString &note) { return QJsonObject{{QStringLiteral("note"), note}}; }
QJsonObject publishBody(const QString &channel, bool live)
{
    return QJsonObject{{QStringLiteral("channel"), channel}, {QStringLiteral("live"), live}};
}

// Runs an action whose result is not needed.
QCoro::Task<> ignoring(QCoro::Task<bool> task) { co_await std::move(task); }

// A missing text and an empty one count alike, so callers can skip both with one test. It also
// makes it valid to dereference the optional afterwards.
bool present(const std::optional<QString> &text) { return text && !text->isEmpty(); }

// A null icon gives a button with text only, as the confirming buttons inside the sheets have.
AppButton *button(Text label, ButtonVariant variant, const char *icon, std::function<void()> onPressed)
{
    auto *b = new AppButton(std::move(label), variant, ButtonSize::md, std::move(onPressed));
    if (icon)
        b->setIcon(ui::Icon(icon));
    return b;
}

QWidget *pair(QWidget *a, QWidget *b)
{
    auto *row = new ui::HRow({a, b}, 8, ui::CrossAxis::stretch);
    row->setFill(a)->setFill(b);
    return row;
}

AppText *mutedBody(Text text) { return (new AppText(std::move(text), TextVariant::body))->setMuted(); }

} // namespace

// The refresh lambda takes its own copies of both ids, since the base class is built before the
// members they are moved into. The provider's key names the item first and the site second; both
// are strings, so swapping them would still compile and ask for the wrong entry.
ContentItemScreen::ContentItemScreen(QString id, QString itemId, QWidget *parent)
    : ui::AppScreen({.title = trText("content.detail"),
                     .onRefresh =
                         [id, itemId] {
                             screens::startRefresh(providers::contentItemProvider({itemId, id}));
                         }},
                    {}, parent),
      m_id(std::move(id)),
      m_itemId(std::move(itemId)),
      m_note(new ui::TextController({}, this)),
      m_date(new ui::TextController({}, this))
{
    // m_actions reports which action is running. The name is stored before the rebuild because
    // buildBody compares it with each button's own; with no name, no button matches and none is
    // busy.
    m_actions = new screens::BusyKey(this, [this](const std::optional<QString> &key) {
        m_busy = key;
        m_body->rebuild();
    });
    auto *watcher = new state::Watcher(this);
    screens::followCanWrite(*watcher, m_canWrite, [this] { m_body->rebuild(); });
    m_body = new screens::CellBody<providers::Map>(
        providers::contentItemProvider({m_itemId, m_id}), [this](const providers::Map &item) { return buildBody(item); },
        [] { return new ui::SkeletonList(4, 100); });
    addChild(m_body);

    // Subscribed after m_body has been created, because the callback rebuilds it.
    watcher->watch(providers::siteProvider(m_id), [this](const state::AsyncValue<providers::SiteDoc> &v) {
        QString channel = QStringLiteral("manual");
        // The channel falls back to "manual" in three cases: the site has no value yet, its
        // integrations name no channel, or they name an empty one. The first two are covered by
        // the preset and value_or, the last by the test that follows.
        if (v.hasValue())
            channel = SiteIntegrations(models::jmo(v.value().site, QStringLiteral("integrations"))).contentChannel().value_or(channel);
        if (channel.isEmpty())
            channel = QStringLiteral("manual");
        // The site can report again without a change of channel, and then the body is left as it
        // is.
        if (channel == m_channel)
            return;
        m_channel = channel;
        m_body->rebuild();
    });
}

// The day is counted in UTC, not in local time: 2026-03-31 01:00 at +02:00 is 2026-03-30 23:00
// UTC, so the result is "2026-03-31". UTC has no clock changes, so adding 24 hours moves exactly
// one day on, and the first ten characters of the ISO form are the date.
QString ContentItemScreen::tomorrowUtc(const QDateTime &now) { return now.toUTC().addSecs(24 * 3600).toString(Qt::ISODate).left(10); }

// Builds the page from top to bottom out of the item and the page's present state. It runs again
// after each change, so anything that must survive, such as the typed note and date, is kept in
// members and not in the widgets made here.
QWidget *ContentItemScreen::buildBody(const providers::Map &map)
{
    const ContentItem item(map);
    const QString status = item.status();
    QList<QWidget *> parts;

    QList<QWidget *> badges;
    // The status itself is passed as the fallback text, for a status that has no translation.
    badges << new ui::AppBadge(Text::of([status] { return i18n::trOr(QStringLiteral("content.status.") + status, status); }),
                               status == QLatin1String("published") ? Tone::success : Tone::accent);
    // An item without a score gets no badge. The colour turns at 80 inclusive: 80 shows as
    // success, 79 as a warning.
    if (const auto score = item.eeatScore())
        badges << new ui::AppBadge(Text::of([s = *score] { return QStringLiteral("E-E-A-T ") + format::fmtNumber(s); }),
                                   *score >= 80 ? Tone::success : Tone::warning);
    // A count of zero is treated like a missing one, so an item without text does not show a badge
    // of 0 words.
    if (const auto words = item.wordCount(); words && *words > 0)
        badges << new ui::AppBadge(trText("content.words", {{QStringLiteral("count"), *words}}), Tone::neutral);
    parts << new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    parts << new AppText(models::js(map, QStringLiteral("title")), TextVariant::title);

    // At most one of the two is shown. The meta description comes first, and an empty one gives
    // way to the excerpt just as a missing one does.
    if (present(item.metaDescription()))
        parts << mutedBody(*item.metaDescription());
    else if (present(item.excerpt()))
        parts << mutedBody(*item.excerpt());

    const QString keywords = item.targetKeywords().join(QStringLiteral(", "));
    const QJsonValue created = map.value(QStringLiteral("createdAt"));
    const std::optional<QString> scheduled = item.scheduledFor();
    // The line is made by a function and not stored as a finished string, so its values are
    // captured by copy and do not depend on this call. The scheduled date is added only when the
    // item has one.
    parts << (new AppText(Text::of([keywords, created, scheduled] {
                              QString text = keywords + QStringLiteral(" · ") + format::fmtAgo(created);
                              if (scheduled)
                                  text += QStringLiteral(" · ")
                                      + i18n::tr(QStringLiteral("content.scheduledFor"), {{QStringLiteral("date"), *scheduled}});
                              return text;
                          }),
                          TextVariant::caption))
                 ->setMuted();

    if (present(item.error())) {
        auto *card = new ui::GlassCard(new AppText(*item.error(), TextVariant::caption));
        card->setVariant(ui::CardVariant::outline)->setHue(Hue::danger);
        parts << card;
    }
    // Both links are built alike from an address, a label and an icon; one whose address is
    // missing or empty is skipped.
    for (const auto &[url, label, icon] :
         {std::tuple{item.publishedUrl(), "content.openPublished", "open_in_new"}, std::tuple{item.prUrl(), "content.openPr", "merge"}}) {
        if (!present(url))
            continue;
        // The address is copied into the handler, because the list being looped over is gone long
        // before the button is pressed.
        parts << new ui::HRow({button(trText(label), ButtonVariant::secondary, icon,
                                      [u = *url] { async::detach(links::openWeb(u), QStringLiteral("content")); })},
                              0);
    }

    if (m_canWrite) {
        const auto busyButton = [this](AppButton *b, const QString &name) {
            b->setBusy(m_busy == name);
            return b;
        };
        // Made before the status is looked at because two of the branches below place it. The
        // channel is read from m_channel on the press, not now.
        auto *publishButton =
            busyButton(button(trText("content.publish"), ButtonVariant::accent, "upload", [this] { openPublish(m_channel); }), kPublish);
        // The status decides what is offered: these four still await a decision and get all four
        // buttons, an approved or scheduled item can only be published, and any other, such as
        // "published" or "generating", gets none.
        if (QStringList{"draft", "review", "idea", "planned"}.contains(status)) {
            auto *approveButton = busyButton(button(trText("todo.approve"), ButtonVariant::accent, "check",
                                                    [this] { async::detach(approve(), QStringLiteral("content")); }),
                                             kApprove);
            auto *schedule = button(trText("content.schedule"), ButtonVariant::secondary, "calendar_today", [this] { openSchedule(); });
            auto *rejectButton = button(trText("todo.reject"), ButtonVariant::danger, "close", [this] { openReject(); });
            parts << new ui::VCol({pair(approveButton, schedule), pair(publishButton, rejectButton)}, 8);
        } else if (status == QLatin1String("approved") || status == QLatin1String("scheduled")) {
            parts << new ui::HRow({publishButton}, 0);
        } else {
            // No layout has taken the button in this branch and it has no parent, so nothing else
            // would free it.
            delete publishButton;
        }
    }

    // The text itself is read and edited on the web: the card is as tall as what it says, so
    // the link below it stays in view.
    auto *placeholder = mutedBody(trText(status == QLatin1String("generating") ? "content.generating" : "content.noText"));
    placeholder->setAlign(Qt::AlignHCenter);
    auto *preview = new ui::GlassCard(placeholder);
    preview->setObjectName(QStringLiteral("content.preview"));
    parts << preview;
    parts << new ui::HRow({ui::webLink(QStringLiteral("/content/") + m_itemId, trText("content.editWeb"))}, 0);
    return new ui::VCol(parts, 16);
}

// Works from the ids alone, without a page, so it can run after the page has closed. An action
// changes more than the item: the site's content list, the tasks and the counts can depend on its
// status too, so they are invalidated together.
void ContentItemScreen::refresh(const QString &siteId, const QString &itemId)
{
    providers::appContainer->invalidate(providers::contentItemProvider({itemId, siteId}));
    providers::appContainer->invalidate(providers::contentListProvider(siteId));
    providers::appContainer->invalidate(providers::tasksProvider);
    Invalidations::invalidateCounts();
}

// The name is what buildBody compares to show a button as busy, and it need not be the action
// sent. The success text is translated here, before the request starts, and the follow-up captures
// the ids instead of the page.
QCoro::Task<bool> ContentItemScreen::act(QString name, Action action, QString successKey)
{
    // Also when the page has closed meanwhile (a rejection closes it at once).
    return m_actions->run(std::move(name), std::move(action), i18n::tr(successKey),
                          [siteId = m_id, itemId = m_itemId] { refresh(siteId, itemId); });
}

// The empty body means approval without a date; scheduleFromField() sends the same action with
// one.
QCoro::Task<> ContentItemScreen::approve()
{
    const Action action = poster(m_id, m_itemId, kApprove, QJsonObject());
    const QString key = QStringLiteral("content.approved");
    co_await act(kApprove, action, key);
}

// The result tells the sheet whether to close: false leaves it open with the typed text, true
// means that the request has been started, not that it has succeeded. How the request ends is
// handled by act().
bool ContentItemScreen::scheduleFromField()
{
    // Static, so the pattern is built on the first call and reused. It is anchored at both ends:
    // "2026-3-05" does not match, "2026-03-05" does.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    // As typed: a leading space or a one-digit month is refused, not mended.
    const QString date = m_date->text();
    if (!shape.match(date).hasMatch()) {
        Toast::error(i18n::tr(QStringLiteral("content.badDate")));
        return false;
    }
    const QJsonObject body{{QStringLiteral("scheduledFor"), date}};
    // Sent as an approval, but run under the schedule name, so the approve button does not turn
    // busy for it.
    const Action action = poster(m_id, m_itemId, kApprove, body);
    async::detach(ignoring(act(kSchedule, action, QStringLiteral("content.scheduled"))), QStringLiteral("content"));
    return true;
}

void ContentItemScreen::openSchedule()
{
    // Set before the sheet opens, so each opening proposes tomorrow again instead of a date left
    // from the last time.
    m_date->setText(tomorrowUtc(QDateTime::currentDateTimeUtc()));
    QPointer self(this);
    // The page is passed as an argument and not captured: arguments are copied into the
    // coroutine's frame, while captures belong to the lambda object, which is destroyed at the end
    // of this statement, with the sheet still open.
    async::detach(
        [](QPointer<ContentItemScreen> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            const QString title = i18n::tr(QStringLiteral("content.schedule"));
            const std::function<QWidget *(ui::AppSheet &)> body = [self](ui::AppSheet &sheet) -> QWidget * {
                ui::AppInput::Options o{.label = trText("content.scheduleDate"),
                                        .note = trText("content.scheduleHint"),
                                        .hint = QStringLiteral("2026-11-01"),
                                        .keyboardType = ui::KeyboardKind::datetime};
                QPointer<ui::AppSheet> at(&sheet);
                auto *go = button(trText("content.schedule"), ButtonVariant::accent, nullptr, [self, at] {
                    // The order matters: the sheet closes only after the date was accepted, and
                    // each pointer is tested before use because the page or the sheet may be gone
                    // by the time of the press.
                    if (self && self->scheduleFromField() && at)
                        at->close(true);
                });
                return new ui::VCol({new ui::AppInput(self->dateField(), o), go}, 12);
            };
            co_await feedback::showAppSheet(self, title, body);
        }(self),
        QStringLiteral("content"));
}

QCoro::Task<> ContentItemScreen::reject(QString note)
{
    const Action action = poster(m_id, m_itemId, kReject, noteBody(note));
    const QString key = QStringLiteral("content.rejected");
    co_await act(kReject, action, key);
}

namespace {

// Asks first; after a yes the sheet closes, the rejection goes out and the page returns to
// the one before without waiting for the reply.
QCoro::Task<> confirmReject(QPointer<ContentItemScreen> self, QPointer<ui::AppSheet> sheet)
{
    if (!sheet)
        co_return;
    // Built before the co_await: g++ 12 mishandles temporaries inside it.
    const QString title = i18n::tr(QStringLiteral("todo.reject"));
    const QString message = i18n::tr(QStringLiteral("content.rejectConfirm"));
    // The question is asked on top of the sheet, which stays open, so a no leads back to the note
    // as it was typed.
    QWidget *context = sheet;
    const bool yes = co_await feedback::confirmDialog(context, title, message, title, true);
    // Tested again because the sheet or the page can disappear while the dialog waits for an
    // answer.
    if (!yes || !sheet || !self)
        co_return;
    sheet->close(true);
    // Must come before the page closes, since the note is read from the page's controller. From
    // then on the request carries its own copy of the text.
    async::detach(self->rejectWithNote(), QStringLiteral("content"));
    if (self)
        screens::closePage(self);
}

} // namespace

// Reads the note at the moment of the call and passes it by value, so clearing the field or
// closing the page later does not change what is sent.
QCoro::Task<> ContentItemScreen::rejectWithNote() { return reject(m_note->text()); }

void ContentItemScreen::openReject()
{
    // A note left from an earlier, abandoned rejection must not reappear and be sent with this
    // one.
    m_note->clear();
    QPointer self(this);
    async::detach(
        [](QPointer<ContentItemScreen> self) -> QCoro::Task<> {
            if (!self)
                co_return;
            const QString title = i18n::tr(QStringLiteral("todo.reject"));
            const std::function<QWidget *(ui::AppSheet &)> body = [self](ui::AppSheet &sheet) -> QWidget * {
                ui::AppInput::Options o{.label = trText("content.rejectNote"),
                                        .keyboardType = ui::KeyboardKind::multiline,
                                        .maxLines = std::nullopt,
                                        .minLines = 3};
                QPointer<ui::AppSheet> at(&sheet);
                // The button only starts the confirmation; confirmReject() closes the sheet
                // itself, and only after a yes.
                auto *go = button(trText("todo.reject"), ButtonVariant::danger, nullptr,
                                  [self, at] { async::detach(confirmReject(self, at), QStringLiteral("content")); });
                return new ui::VCol({new ui::AppInput(self->noteField(), o), go}, 12);
            };
            co_await feedback::showAppSheet(self, title, body);
        }(self),
        QStringLiteral("content"));
}

void ContentItemScreen::openPublish(const QString &channel)
{
    QPointer self(this);
    // The channel is passed by value along with the page: the parameter is a reference, in
    // practice to m_channel, and must not be relied on once the coroutine is suspended. The open
    // sheet therefore keeps the channel it was opened with, even if the site's setting changes
    // meanwhile.
    async::detach(
        [](QPointer<ContentItemScreen> self, QString channel) -> QCoro::Task<> {
            if (!self)
                co_return;
            const QString title = i18n::tr(QStringLiteral("content.publishWhere"));
            const std::function<QWidget *(ui::AppSheet &)> body = [self, channel](ui::AppSheet &sheet) -> QWidget * {
                QPointer<ui::AppSheet> at(&sheet);
                // Makes the handler for one choice. The sheet closes first and the request
                // follows; the two pointers are tested apart, so a sheet that is already gone does
                // not stop the publishing.
                const auto choose = [self, at](QString ch, bool live) {
                    return [self, at, ch, live] {
                        if (at)
                            at->close(true);
                        if (self)
                            async::detach(self->publish(ch, live), QStringLiteral("content"));
                    };
                };
                const i18n::Params params{{QStringLiteral("channel"), channel}};
                QList<QWidget *> parts{mutedBody(trText("content.publishText", params))};
                // With a real channel the sheet offers three ways: live there, as a draft there,
                // or by hand. With "manual" the first two would have no target, so only the last
                // button remains.
                if (channel != QLatin1String("manual")) {
                    parts << button(trText("content.publishLive", params), ButtonVariant::accent, "upload", choose(channel, true));
                    parts << button(trText("content.publishDraft", params), ButtonVariant::secondary, nullptr, choose(channel, false));
                }
                // The manual choice is sent with live set to true, so its body is {"channel":
                // "manual", "live": true}.
                parts << button(trText("content.publishManual"), ButtonVariant::secondary, nullptr, choose(QStringLiteral("manual"), true));
                parts << (new AppText(trText("content.ownerNote"), TextVariant::caption))->setMuted();
                return new ui::VCol(parts, 12);
            };
            co_await feedback::showAppSheet(self, title, body);
        }(self, channel),
        QStringLiteral("content"));
}

// Runs under the publish name, so the publish button on the page shows the progress after the
// sheet has closed.
QCoro::Task<> ContentItemScreen::publish(QString channel, bool live)
{
    const Action action = poster(m_id, m_itemId, kPublish, publishBody(channel, live));
    const QString key = QStringLiteral("content.publishQueued");
    co_await act(kPublish, action, key);
}

} // namespace qm
