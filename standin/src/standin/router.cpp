/*
 * Keeps the routes in the order they were added and finds the one for a method and a list of path
 * segments. The first route that fits in both wins, so a fixed pattern must be added before a
 * parameter pattern of the same length that would also fit. The result points into the route list,
 * so it must not be used after another add().
 */
#include "standin/router.h"

namespace qm::standin {

bool Principal::canWrite() const
{
    return role == QLatin1String("owner") || role == QLatin1String("admin") || role == QLatin1String("member");
}

void Router::add(const QString &method, const QString &pattern, Access access, Handler handler)
{
    routes_.append({method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), access, std::move(handler)});
}

Router::Match Router::find(const QString &method, const QStringList &segments) const
{
    Match result;
    for (const auto &route : routes_) {
        if (route.pattern.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool same = true;
        for (int i = 0; same && i < segments.size(); ++i) {
            const auto &part = route.pattern.at(i);
            if (part.startsWith(QLatin1Char(':')))
                params.insert(part.mid(1), segments.at(i));
            else
                same = part == segments.at(i);
        }
        if (!same)
            continue;
        // The path fits but the method does not. The search goes on, since a later route may have
        // the right method; if none has, pathKnown lets the caller answer 405 instead of 404.
        if (route.method != method) {
            result.pathKnown = true;
            continue;
        }
        result.handler = &route.handler;
        result.access = route.access;
        result.params = std::move(params);
        return result;
    }
    return result;
}

} // namespace qm::standin
