/*
 * Reads the members of decoded JSON objects that the work views expose. A getter hands the object
 * its view holds, m_o, to a reader helper, mostly with a literal key, and stores nothing, so a
 * second call looks the member up again. TasksResult holds three arrays at once and turns their
 * objects into typed views through wrapAll. Keys are matched exactly, case included, so a changed
 * spelling compiles and just stops finding the member.
 */
#include "core/api/models_work.h"
#include "core/api/models.h"
#include "core/api/models_shared.h"

namespace qm {

using namespace models;

QString TaskItem::group() const { return js(m_o, QStringLiteral("group")); }
qint64 TaskItem::impact() const { return ji(m_o, QStringLiteral("impact")); }
QString TaskItem::site() const { return js(m_o, QStringLiteral("site")); }
QString TaskItem::workspace() const { return js(m_o, QStringLiteral("workspace")); }
// The time stays the text found in the reply; a caller that sorts or formats by it has to parse it
// first.
QString TaskItem::dueAt() const { return js(m_o, QStringLiteral("dueAt")); }
std::optional<QString> TaskItem::description() const { return jsn(m_o, QStringLiteral("description")); }

// Read by the same shared helper as Report::siteId, so a change to that helper reaches both
// classes.
std::optional<QString> ContentItem::siteId() const { return shared::siteId(m_o); }
QString ContentItem::type() const { return js(m_o, QStringLiteral("type")); }
QString ContentItem::status() const { return shared::status(m_o); }
std::optional<QString> ContentItem::error() const { return jsn(m_o, QStringLiteral("error")); }
std::optional<QString> ContentItem::excerpt() const { return jsn(m_o, QStringLiteral("excerpt")); }
std::optional<QString> ContentItem::metaDescription() const { return jsn(m_o, QStringLiteral("metaDescription")); }
QStringList ContentItem::targetKeywords() const { return jls(m_o, QStringLiteral("targetKeywords")); }
std::optional<qint64> ContentItem::wordCount() const { return jin(m_o, QStringLiteral("wordCount")); }
std::optional<double> ContentItem::eeatScore() const
{
    // The test has to come before the dereference below, since without an "eeat" object there is
    // nothing to read. {"eeat":{"score":72.5}} gives 72.5, while {"score":72.5} gives none,
    // because "score" is looked up only inside "eeat".
    const auto eeat = jm(m_o, QStringLiteral("eeat"));
    if (!eeat)
        return std::nullopt;
    return jn(*eeat, QStringLiteral("score"));
}
std::optional<QString> ContentItem::scheduledFor() const { return jsn(m_o, QStringLiteral("scheduledFor")); }
std::optional<QString> ContentItem::publishedUrl() const { return jsn(m_o, QStringLiteral("publishedUrl")); }
std::optional<QString> ContentItem::prUrl() const { return jsn(m_o, QStringLiteral("prUrl")); }

QString SocialPost::kind() const { return js(m_o, QStringLiteral("kind")); }
QString SocialPost::text() const { return js(m_o, QStringLiteral("text")); }
std::optional<QString> SocialPost::account() const { return jsn(m_o, QStringLiteral("account")); }
std::optional<QString> SocialPost::imageUrl() const { return jsn(m_o, QStringLiteral("imageUrl")); }
std::optional<QString> SocialPost::permalink() const { return jsn(m_o, QStringLiteral("permalink")); }
QString SocialPost::createdAt() const { return shared::createdAt(m_o); }
std::optional<QString> SocialPost::scheduledAt() const { return jsn(m_o, QStringLiteral("scheduledAt")); }
std::optional<QString> SocialPost::publishedAt() const { return jsn(m_o, QStringLiteral("publishedAt")); }

// wrapAll keeps count and order, so view i stands for object i of the array. The list is built
// anew on each call: keep it in a local before looping by index or pairing begin() with end(),
// which would otherwise belong to two lists.
QList<TaskItem> TasksResult::tasks() const { return wrapAll<TaskItem>(jl(m_o, QStringLiteral("tasks"))); }
QList<ContentItem> TasksResult::content() const { return wrapAll<ContentItem>(jl(m_o, QStringLiteral("content"))); }
QList<SocialPost> TasksResult::social() const { return wrapAll<SocialPost>(jl(m_o, QStringLiteral("social"))); }

QString Lead::query() const { return js(m_o, QStringLiteral("query")); }
QString Lead::status() const { return shared::status(m_o); }
std::optional<QString> Lead::address() const { return jsn(m_o, QStringLiteral("address")); }
std::optional<QString> Lead::phone() const { return jsn(m_o, QStringLiteral("phone")); }
std::optional<QString> Lead::email() const { return jsn(m_o, QStringLiteral("email")); }
std::optional<QString> Lead::website() const { return jsn(m_o, QStringLiteral("website")); }
std::optional<QString> Lead::notes() const { return jsn(m_o, QStringLiteral("notes")); }
// A double, so a fraction such as 4.5 survives; reviews() is a whole count.
std::optional<double> Lead::rating() const { return jn(m_o, QStringLiteral("rating")); }
std::optional<qint64> Lead::reviews() const { return jin(m_o, QStringLiteral("reviews")); }
std::optional<double> Lead::siteScore() const { return jn(m_o, QStringLiteral("siteScore")); }
std::optional<QString> Lead::siteStatus() const { return jsn(m_o, QStringLiteral("siteStatus")); }

std::optional<QString> Report::siteId() const { return shared::siteId(m_o); }
qint64 Report::days() const { return ji(m_o, QStringLiteral("days")); }

} // namespace qm
