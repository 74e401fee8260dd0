/*
 * Turns the JSON events of a turn, and the exception of a failed source, into tool names and chat
 * messages. Fields go through two local readers that map a missing or wrongly typed value to an
 * empty text or 0, so a malformed event still gives a usable message. Failures come out through
 * AsMsg::failure, mostly with a translated text.
 */
#include "features/assistant/assistant_events.h"
#include "core/api/api_error.h"
#include "core/api/models.h"
#include "core/i18n.h"
#include <QJsonArray>
#include <cmath>

namespace qm::assistant_events {

namespace {

QString textField(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    return v.isString() ? v.toString() : QString();
}

// Takes only finite whole numbers: 3.0 gives 3, while 2.5, the text "3" and a missing field give
// 0.
qint64 integerField(const QJsonObject &o, const QString &key)
{
    const QJsonValue v = o.value(key);
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return std::isfinite(d) && d == std::trunc(d) ? models::truncateToInt(d) : 0;
}

} // namespace

QString typeOf(const QJsonObject &event) { return textField(event, QStringLiteral("type")); }

QStringList toolsOf(const QJsonObject &event)
{
    QStringList out;
    const QJsonValue tools = event.value(QStringLiteral("tools"));
    if (!tools.isArray())
        return out;
    for (const QJsonValue &t : tools.toArray())
        out << models::textOf(t);
    return out;
}

AsMsg answerOf(const QJsonObject &done)
{
    const QString text = textField(done, QStringLiteral("text"));
    QString meta = textField(done, QStringLiteral("model")) + QStringLiteral(" · ")
        + i18n::tr(QStringLiteral("assistant.turns"), {{QStringLiteral("n"), integerField(done, QStringLiteral("turns"))}});
    if (textField(done, QStringLiteral("stopReason")) == QLatin1String("max_iterations"))
        meta += QStringLiteral(" · ") + i18n::tr(QStringLiteral("assistant.maxTurns"));
    return {QStringLiteral("assistant"), text.isEmpty() ? QStringLiteral("…") : text, meta, false};
}

AsMsg errorOf(const QJsonObject &error)
{
    const QString code = textField(error, QStringLiteral("code"));
    if (code == QLatin1String("busy"))
        return AsMsg::failure(i18n::tr(QStringLiteral("assistant.errors.busy")));
    if (code == QLatin1String("rateLimited") || code == QLatin1String("platformQuota"))
        return AsMsg::failure(i18n::tr(QStringLiteral("assistant.errors.rateLimited")));
    return AsMsg::failure(
        i18n::tr(QStringLiteral("assistant.errors.generic"), {{QStringLiteral("message"), textField(error, QStringLiteral("message"))}}));
}

AsMsg failureOf(const std::exception_ptr &failure)
{
    // Rethrowing is how the type behind an exception_ptr is found. A null pointer, an ApiError
    // without text and every other exception fall through to the general message at the end.
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const ApiError &e) {
        // Tested before the error's own text, so that the translated plan message wins even when
        // the service sent one.
        if (e.code == QLatin1String("plan_required"))
            return AsMsg::failure(i18n::tr(QStringLiteral("assistant.errors.plan")));
        // Every ApiError of the REST layer carries a text; an empty one would leave an empty bubble.
        if (!e.message.isEmpty())
            return AsMsg::failure(e.message);
    } catch (...) {
    }
    return endedWithoutAnswer();
}

AsMsg endedWithoutAnswer() { return AsMsg::failure(i18n::tr(QStringLiteral("assistant.errors.network"))); }

} // namespace qm::assistant_events
