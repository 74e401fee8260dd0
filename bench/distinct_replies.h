#pragma once
// Every request of a benchmark gets a reply of its own. The stand-in puts a serial of fixed
// width at the end of each reply ("served"), so that no two replies of a run are the same
// bytes and no side can take an earlier reply's decoding for a later one: the program and
// its baseline decode every reply, as they must when the service's data changes between
// requests. Two replies differ in their last bytes only, the costliest case for anything
// that compares a reply with the one before.
#include "bench_wait.h"
#include "standin/http_types.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace bench {

// For a stand-in in this process: every request of `path` answered with `data` in the
// service's envelope, each reply distinct.
inline qm::standin::Script distinctAnswer(const QString &path, const QJsonValue &data)
{
    return qm::standin::Script::answer(path, 200, QJsonObject{{"ok", true}, {"data", data}}).repeat(0).eachDistinct();
}

// For a stand-in running as its own process at `origin`: its own answers to GETs of `path`
// made distinct, through its control API.
inline void distinctAnswers(const QString &origin, const QString &path)
{
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(origin + QStringLiteral("/__standin/script")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const QJsonObject script{{"path", path}, {"method", "GET"}, {"times", 0}, {"distinct", true}};
    QNetworkReply *reply = nam.post(request, QJsonDocument(script).toJson(QJsonDocument::Compact));
    waitUntil([reply] { return reply->isFinished(); }, 10000, "the stand-in to take the distinct replies");
    const bool ok = reply->error() == QNetworkReply::NoError;
    delete reply;
    if (!ok)
        fail("the stand-in refused the distinct replies");
}

} // namespace bench
