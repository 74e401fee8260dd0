#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace qm::router {

// A location split into its parts. The path keeps its percent-encoding; the query is
// decoded ("+" is a blank). A trailing "/" is dropped (except for "/" itself) and an
// empty path is "/"; a fragment is dropped.
struct Location {
    QString path;
    QString query; // without "?"; as given
    QList<std::pair<QString, QString>> queryItems;

    static Location parse(const QString &text);
    // path, then "?" and the query when there is one.
    QString text() const;
};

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

// Percent-decodes once; a "%" not followed by two hex digits stays as it is.
QString decodeComponent(const QString &text);
// Query decoding: "+" is a blank, then percent-decoding once.
QString decodeQueryComponent(const QString &text);

} // namespace qm::router
