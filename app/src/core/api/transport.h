#pragma once
#include "core/api/envelope.h"
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qm::api {

class Session;

// Ends a reply whose caller is gone; one still running is aborted, on the wire too.
struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const;
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

// Aborts every reply of `manager` still running, before the manager goes: it would delete
// them unanswered, and a caller awaiting one would wait for good. abort() finishes a reply
// at once, so its caller resumes inside this call. `mark`, when given, is set on each as a
// true property first.
void abortRunning(QNetworkAccessManager &manager, const char *mark = nullptr);

// The path without its leading "/".
QString cleanPath(QString path);
// The HTTP status of a reply; 0 before (or without) one.
int statusOf(QNetworkReply *reply);

// The HTTP side of the REST client: one network manager, the service's address, the
// common headers and the transfer time-outs. Knows nothing of envelopes or sessions beyond
// the bearer it sends.
class Transport {
public:
    // `origin` is the service's address without the API's path ("https://host");
    // `session` gives the bearer and outlives the transport.
    Transport(const QString &origin, const Session &session, std::chrono::milliseconds requestTimeout,
              std::chrono::milliseconds streamTimeout);
    ~Transport();
    Transport(const Transport &) = delete;
    Transport &operator=(const Transport &) = delete;

    std::chrono::milliseconds streamTimeout() const { return m_streamTimeout; }
    // The full address a path below the base is sent to.
    QUrl url(const QString &path) const;

    // A request to a cleaned path below the base, with the bearer when `authorise` and a
    // token is stored.
    QNetworkRequest request(const QString &cleanPath, bool authorise, std::chrono::milliseconds timeout) const;
    ReplyPtr start(const QByteArray &method, const QNetworkRequest &request, const std::optional<QByteArray> &body);
    // Sends one request and waits for the whole reply; no reply at all (time-out, dropped
    // connection) fails with the offline ApiError. See makeReply for `decodeSuccess`.
    QCoro::Task<Reply> transfer(QByteArray method, QString cleanPath, std::optional<QByteArray> body, bool authorise,
                                bool decodeSuccess = true);
    // Made at the first request; every request of this client goes through it.
    QNetworkAccessManager &manager();
    // Ends every request still under way, before the manager goes: each waiting caller
    // resumes now with the offline error (the manager would delete the replies unanswered
    // and leave their callers waiting for good). A request asked for afterwards, by a caller
    // that resumed, fails at once without being sent.
    void close();

private:
    QString m_base;
    const Session &m_session;
    std::unique_ptr<QNetworkAccessManager> m_manager;
    std::chrono::milliseconds m_requestTimeout;
    std::chrono::milliseconds m_streamTimeout;
    bool m_closed = false;
};

} // namespace qm::api
