/*
 * Looks up query values by scanning to the end, so "a=1&a=2" gives "2" and a missing name gives
 * nullopt.
 */
#include "app/route_match.h"

namespace qm::router {

std::optional<QString> RouteMatch::queryValue(const QString &name) const
{
    std::optional<QString> found;
    for (const auto &[key, value] : queryItems) {
        if (key == name)
            found = value;
    }
    return found;
}

QString RouteMatch::query(const QString &name) const { return queryValue(name).value_or(QString()); }

} // namespace qm::router
