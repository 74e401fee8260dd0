/*
 * Converts chat messages and the assistant's configuration from and to JSON, and derives new
 * states from old ones. Messages can be read from a whole object or from one row of a scanned
 * array, with the same four members either way. A state is changed by copying it with copyWith(),
 * and the chosen site and model are looked up by id in the configuration it carries.
 */
#include "features/assistant/assistant_state.h"
#include "core/api/models.h"
#include <QJsonArray>

namespace qm {

QJsonObject AsMsg::toJson() const
{
    return QJsonObject{{QStringLiteral("role"), role},
                       {QStringLiteral("content"), content},
                       {QStringLiteral("meta"), meta ? QJsonValue(*meta) : QJsonValue(QJsonValue::Null)},
                       {QStringLiteral("error"), error}};
}

AsMsg AsMsg::fromJson(const QJsonObject &json)
{
    return {models::js(json, QStringLiteral("role")), models::js(json, QStringLiteral("content")),
            models::jsn(json, QStringLiteral("meta")), models::jb(json, QStringLiteral("error"))};
}

AsMsg AsMsg::fromRow(const api::JsonRows &rows, int i)
{
    // Both an explicit null and a missing member mean no meta line. The error flag is set only by
    // a JSON true, so 1 or "true" reads as false.
    const QJsonValue meta = rows.member(i, QLatin1String("meta"));
    const QJsonValue error = rows.member(i, QLatin1String("error"));
    return {rows.firstText(i, {QLatin1String("role")}), rows.firstText(i, {QLatin1String("content")}),
            meta.isNull() || meta.isUndefined() ? std::nullopt : std::optional(models::textOf(meta)), error.isBool() && error.toBool()};
}

QStringList AsMsg::members()
{
    // Must name the same members that fromRow() asks for.
    return {QStringLiteral("role"), QStringLiteral("content"), QStringLiteral("meta"), QStringLiteral("error")};
}

QStringList AsConfig::defaultCommands()
{
    return {QStringLiteral("seo_round"), QStringLiteral("content_from_gap"), QStringLiteral("backlink_outreach"),
            QStringLiteral("agent_tasks"), QStringLiteral("weekly_report")};
}

AsConfig AsConfig::fromJson(const QJsonObject &json)
{
    AsConfig c;
    c.readOnly = models::jb(json, QStringLiteral("readOnly"));
    for (const QJsonObject &m : models::jl(json, QStringLiteral("models")))
        c.models.append(
            {models::js(m, QStringLiteral("id")), models::js(m, QStringLiteral("label")), models::jb(m, QStringLiteral("isDefault"))});
    for (const QJsonObject &s : models::jl(json, QStringLiteral("sites")))
        c.sites.append({models::js(s, QStringLiteral("id")), models::js(s, QStringLiteral("domain"))});
    // The defaults stand in only when the member is missing or not an array. An empty array is
    // kept, so a service can offer no commands at all.
    c.commands = json.value(QStringLiteral("commands")).isArray() ? models::jls(json, QStringLiteral("commands")) : defaultCommands();
    return c;
}

// The changes come by value, so their lists and strings can be moved into the copy. A present but
// empty value still counts: site set to "" goes back to all sites, while an absent site keeps the
// old choice.
AssistantState AssistantState::copyWith(Changes c) const
{
    AssistantState s = *this;
    if (c.messages)
        s.messages = std::move(*c.messages);
    if (c.busy)
        s.busy = *c.busy;
    if (c.steps)
        s.steps = std::move(*c.steps);
    if (c.config)
        s.config = std::move(*c.config);
    if (c.model)
        s.model = std::move(*c.model);
    if (c.site)
        s.site = std::move(*c.site);
    if (c.engine)
        s.engine = std::move(*c.engine);
    if (c.claudeAvailable)
        s.claudeAvailable = *c.claudeAvailable;
    return s;
}

// Returns a copy, which stays valid after the configuration is replaced. An id that is no longer
// offered gives none, the same as no choice.
std::optional<AsSite> AssistantState::chosenSite() const
{
    if (!config || site.isEmpty())
        return std::nullopt;
    for (const AsSite &s : config->sites)
        if (s.id == site)
            return s;
    return std::nullopt;
}

std::optional<AsModel> AssistantState::chosenModel() const
{
    if (!config)
        return std::nullopt;
    // An empty model has no early return here; it is compared like any other id and normally
    // matches nothing.
    for (const AsModel &m : config->models)
        if (m.id == model)
            return m;
    return std::nullopt;
}

} // namespace qm
