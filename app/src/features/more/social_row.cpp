/*
 * Builds and refills the rows of a list of posts: day headings and post cards. A row's shape is a
 * set of bits for the parts it has, fixed when the row is made. Building creates the widgets those
 * bits call for, and filling puts a post's values into them, so building comes first. A refill
 * works only for data of the same shape; false tells the caller that this row cannot show it.
 * Filling reads optional values without testing them, relying on the shape to prove they are
 * there.
 */
#include "features/more/social_row.h"
#include "core/api/models.h"
#include "core/async.h"
#include "core/format.h"
#include "core/i18n.h"
#include "core/links.h"
#include "features/more/post_thumb.h"
#include "features/more/social_screen.h"
#include "ui/brand/brand_parts.h"
#include "ui/primitives/app_badge.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"
#include "ui/primitives/rows.h"
#include <QVBoxLayout>

namespace qm::more {

namespace {

// Powers of two, so parts combine by addition: a post with an account and a link is 1 + 2 + 32 =
// 35. A heading is 0, which no post can be, because postPart is always set.
enum PostPart { postPart = 1, accountPart = 2, scheduledPart = 4, imagePart = 8, errorPart = 16, linkPart = 32, actionsPart = 64 };

// The badge tone of a post's status.
Tone postTone(const QString &status)
{
    if (status == QLatin1String("published"))
        return Tone::success;
    if (status == QLatin1String("review"))
        return Tone::accent;
    if (status == QLatin1String("scheduled") || status == QLatin1String("approved"))
        return Tone::brand;
    if (status == QLatin1String("failed"))
        return Tone::danger;
    // Every other status, known or not, gets the plain tone.
    return Tone::neutral;
}

// Null and empty both count as absent, so an empty error text adds no line to the card.
bool postFilled(const std::optional<QString> &s) { return s && !s->isEmpty(); }

} // namespace

SocialRow::SocialRow(int shape) : m_shape(shape), m_box(new QVBoxLayout(this)) { m_box->setContentsMargins(0, 0, 0, 0); }

// Each test here must stay at least as strict as what buildPost() and fillPost() read without
// checking; a bit set for a missing value would make them dereference an empty optional.
int SocialRow::shapeOf(const QJsonObject &post, bool canWrite)
{
    const SocialPost view(post);
    // The buttons need the right to write, a post in review and an id to act on. Such a post with
    // a picture and nothing else has the shape 1 + 8 + 64 = 73.
    const bool acts = canWrite && models::js(post, QStringLiteral("status")) == QLatin1String("review")
        && !models::js(post, QStringLiteral("id")).isEmpty();
    return postPart | (postFilled(view.account()) ? accountPart : 0) | (view.scheduledAt() ? scheduledPart : 0)
        | (postFilled(view.imageUrl()) ? imagePart : 0) | (postFilled(models::jsn(post, QStringLiteral("error"))) ? errorPart : 0)
        | (postFilled(view.permalink()) ? linkPart : 0) | (acts ? actionsPart : 0);
}

SocialRow *SocialRow::heading(const QJsonValue &day, int above)
{
    auto *row = new SocialRow(0);
    row->m_caption = ui::mutedCaption(QString());
    row->m_box->addWidget(row->m_caption);
    // Margin and text are set by the same function as on reuse, so new and reused headings cannot
    // differ.
    row->refillHeading(day, above);
    return row;
}

bool SocialRow::refillHeading(const QJsonValue &day, int above)
{
    // A post card is refused: its m_caption is the account name, or was not created at all.
    if (m_shape != 0)
        return false;
    m_box->setContentsMargins(0, above, 0, 0);
    m_caption->setText(ui::Text::of([day] { return format::fmtWeekdayDayMonth(day); }));
    return true;
}

SocialRow *SocialRow::post(const QJsonObject &post, bool canWrite)
{
    auto *row = new SocialRow(shapeOf(post, canWrite));
    row->m_box->setContentsMargins(0, 8, 0, 0);
    row->buildPost(post);
    row->fillPost(post);
    return row;
}

bool SocialRow::refillPost(const QJsonObject &post, bool canWrite)
{
    // The picture is loaded when the card is made: a card with one is made anew each time.
    const int shape = shapeOf(post, canWrite);
    // A post that goes from review to approved loses its buttons, say from 65 to 1, and so needs a
    // new row.
    if (shape != m_shape || (shape & imagePart))
        return false;
    fillPost(post);
    return true;
}

// Creates the widgets empty, apart from the picture, which takes its address here. A pointer is
// set only when its part exists, and fillPost() tells by that what to fill.
void SocialRow::buildPost(const QJsonObject &post)
{
    QList<QWidget *> badges;
    badges << (m_status = new ui::AppBadge(QString(), Tone::neutral));
    badges << (m_kind = new ui::AppBadge(QString(), Tone::neutral));
    if (m_shape & accountPart)
        badges << (m_caption = ui::mutedCaption(QString()));
    auto *wrap = new ui::HRow(badges, 6, ui::CrossAxis::center, ui::MainAxis::start, true);
    QList<QWidget *> headParts{wrap};
    if (m_shape & scheduledPart)
        headParts << (m_when = ui::mutedCaption(QString()));
    auto *head = new ui::HRow(headParts, 8, ui::CrossAxis::center);
    // The badges take the spare width, which pushes the time to the far end.
    head->setFill(wrap);

    QList<QWidget *> bodyParts;
    // The address can be read unchecked because imagePart is set only for one that is filled.
    if (m_shape & imagePart)
        bodyParts << new PostThumb(*SocialPost(post).imageUrl());
    m_text = (new ui::AppText(QString(), ui::TextVariant::body))->setMaxLines(5);
    bodyParts << m_text;
    auto *body = new ui::HRow(bodyParts, 10, ui::CrossAxis::start);
    body->setFill(m_text);

    QList<QWidget *> parts{head, body};
    if (m_shape & errorPart)
        parts << (m_error = (new ui::AppText(QString(), ui::TextVariant::caption))->setColor(&AppTheme::danger));
    if (m_shape & linkPart) {
        m_open = new ui::AppButton(ui::Text::tr(QStringLiteral("social.openPost")), ui::ButtonVariant::ghost, ui::ButtonSize::sm);
        m_open->setIcon(ui::Icon("open_in_new"));
        parts << new ui::HRow({m_open}, 0);
    }
    if (m_shape & actionsPart) {
        m_approve = new ui::AppButton(ui::Text::tr(QStringLiteral("todo.approve")), ui::ButtonVariant::accent, ui::ButtonSize::sm);
        m_approve->setIcon(ui::Icon("check"))->setExpand(true);
        m_reject = new ui::AppButton(ui::Text::tr(QStringLiteral("todo.reject")), ui::ButtonVariant::danger, ui::ButtonSize::sm);
        m_reject->setIcon(ui::Icon("close"));
        auto *row = new ui::HRow({m_approve, m_reject}, 8, ui::CrossAxis::center);
        // Approve takes the spare width; reject keeps its own.
        row->setFill(m_approve);
        parts << row;
    }
    m_box->addWidget(ui::GlassCard::column(parts, 8));
}

void SocialRow::fillPost(const QJsonObject &post)
{
    const SocialPost view(post);
    const QString status = models::js(post, QStringLiteral("status"));
    // A status without a translation is shown as its raw code.
    m_status->setText(ui::Text::of([status] { return i18n::trOr(QStringLiteral("social.status.") + status, status); }));
    m_status->setTone(postTone(status));
    m_kind->setText(view.kind() == QLatin1String("instagram") ? QStringLiteral("Instagram") : QStringLiteral("Facebook"));
    // The caption exists only with accountPart, and a refill demands an equal shape, so the
    // account has a value here. The error and the link below rest on the same rule.
    if (m_caption)
        m_caption->setText(*view.account());
    if (m_when) {
        const QJsonValue when = post.value(QStringLiteral("scheduledAt"));
        m_when->setText(ui::Text::of([when] { return format::fmtTime(when); }));
    }
    m_text->setText(view.text());
    if (m_error)
        m_error->setText(*models::jsn(post, QStringLiteral("error")));
    if (m_open) {
        const QString url = *view.permalink();
        // Set again at each fill; otherwise a reused card would open the post it showed before.
        // The same holds for the two actions below.
        m_open->setOnPressed([url] { async::detach(links::openWeb(url), QStringLiteral("social")); });
    }
    // Both buttons are created together, so one test covers them. Reject is sent as the action
    // "cancel".
    if (m_approve) {
        const QString id = models::js(post, QStringLiteral("id"));
        m_approve->setOnPressed([id] { async::detach(social_screen::act(id, QStringLiteral("approve")), QStringLiteral("social")); });
        m_reject->setOnPressed([id] { async::detach(social_screen::act(id, QStringLiteral("cancel")), QStringLiteral("social")); });
    }
}

} // namespace qm::more
