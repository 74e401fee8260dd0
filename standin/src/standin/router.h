#pragma once

#include "standin/http_types.h"

#include <QHash>

#include <functional>

namespace qm::standin {

// Who sent a request that carried a valid access token.
struct Principal {
    QString accountId;
    QString orgId;
    QString sessionId;
    QString role; // the account's role in orgId
    QString accessToken;

    bool canWrite() const;
};

struct Call {
    const Request &request;
    QHash<QString, QString> params; // decoded path parameters
    Principal who;

    QString param(const QString &name) const { return params.value(name); }
    QJsonObject body() const { return request.json(); }
};

using Handler = std::function<Reply(Call &)>;

enum class Access {
    open,   // no token needed
    bearer, // a valid access token
    writer, // a valid access token of a role that may change the organisation's data
};

// Matches "sites/:id/issues/:code" style patterns against the decoded segments below the REST base.
class Router {
public:
    void add(const QString &method, const QString &pattern, Access access, Handler handler);

    struct Match {
        const Handler *handler = nullptr;
        Access access = Access::open;
        QHash<QString, QString> params;
        bool pathKnown = false; // some route has this path, with another method
    };
    Match find(const QString &method, const QStringList &segments) const;

private:
    struct Route {
        QString method;
        QStringList pattern;
        Access access;
        Handler handler;
    };
    QList<Route> routes_;
};

} // namespace qm::standin
