#pragma once
#include "core/navigation.h"
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qm::router {

// A route's page with the arguments taken from the location it was opened for.
struct RouteMatch {
    // The whole location: path and query.
    QString location;
    QString path;
    // The part of the path this route matched (a parent's prefix, or the whole path).
    QString matchedPath;
    // The route's full pattern ("/sites/:id/keywords"); empty for the error page.
    QString pattern;
    // Path parameters, percent-decoded once.
    QHash<QString, QString> params;
    QList<std::pair<QString, QString>> queryItems;
    bool modal = false;

    // "" when absent.
    QString param(const QString &name) const { return params.value(name); }
    // The last value given for the name; "" when absent.
    QString query(const QString &name) const;
    std::optional<QString> queryValue(const QString &name) const;
};

} // namespace qm::router
