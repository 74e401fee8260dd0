#include "desktop/plain_http.h"
#include "core/api/client.h"
#include "core/api/transport.h"
#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <algorithm>
#include <memory>
#include <stdexcept>

namespace qm::plain_http {

namespace {

QNetworkAccessManager &manager()
{
    // The application's, but gone at the start of its teardown, as the run's API client:
    // left to the end as its child, the manager's thread could still deliver an event to
    // an application half gone.
    static QPointer<QNetworkAccessManager> nam;
    if (!nam) {
        nam = new QNetworkAccessManager(QCoreApplication::instance());
        qAddPostRoutine([] {
            if (nam)
                api::abortRunning(*nam);
            delete nam.data();
        });
    }
    return *nam;
}

void requireSuccess(QNetworkReply *reply)
{
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw HttpClientError(reply->error(), reply->errorString());
    if (reply->error() != QNetworkReply::NoError)
        throw std::runtime_error(reply->errorString().toStdString());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        throw std::runtime_error("status " + std::to_string(status));
}

} // namespace

using api::ReplyPtr;

// A GET that follows a redirect only where `allow` says (any, without a rule). Every hop is
// checked, not only the first; a refused one ends the reply and its target is kept.
struct GuardedGet {
    ReplyPtr reply;
    std::shared_ptr<QUrl> refused = std::make_shared<QUrl>();

    GuardedGet(QNetworkRequest request, const RedirectRule &allow)
    {
        if (allow)
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        reply.reset(manager().get(request));
        if (!allow)
            return;
        QNetworkReply *r = reply.get();
        QObject::connect(r, &QNetworkReply::redirected, r, [r, allow, refused = refused](const QUrl &target) {
            const QUrl absolute = r->url().resolved(target);
            if (allow(absolute)) {
                Q_EMIT r->redirectAllowed();
                return;
            }
            *refused = absolute;
            r->abort();
        });
    }

    void throwIfRefused() const
    {
        if (!refused->isEmpty())
            throw DownloadRefused("a redirect to " + refused->toString().toStdString() + " was refused");
    }
};

QCoro::Task<QByteArray> getText(QUrl url, std::chrono::milliseconds timeout, RedirectRule allowRedirect)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(int(timeout.count()));
    GuardedGet get(request, allowRedirect);
    ReplyPtr &reply = get.reply;
    co_await reply.get();
    get.throwIfRefused();
    // A time-out of the transfer shows up as a cancellation; for a check it is a failure.
    if (reply->error() == QNetworkReply::OperationCanceledError)
        throw std::runtime_error("no reply in time");
    requireSuccess(reply.get());
    co_return reply->readAll();
}

QCoro::Task<> download(QUrl url, QString path, qint64 expectedSize, RedirectRule allowRedirect, std::function<void(double)> onProgress)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    // Without a rule no redirect is followed.
    GuardedGet get(
        QNetworkRequest(url), allowRedirect ? allowRedirect : [](const QUrl &) { return false; });
    QNetworkReply *r = get.reply.get();
    QFile *f = file.get();
    auto writeFailed = std::make_shared<bool>(false);
    auto tooLarge = std::make_shared<bool>(false);
    auto written = std::make_shared<qint64>(0);
    // Bytes beyond the announced size are never written: the download stops at once.
    const std::function take = [f, r, expectedSize, writeFailed, tooLarge, written](const QByteArray &chunk) {
        if (*tooLarge)
            return;
        if (expectedSize > 0 && *written + chunk.size() > expectedSize) {
            *tooLarge = true;
            r->abort();
            return;
        }
        *written += chunk.size();
        if (f->write(chunk) != chunk.size())
            *writeFailed = true;
    };
    QObject::connect(r, &QNetworkReply::metaDataChanged, r, [r, expectedSize, tooLarge] {
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        if (expectedSize > 0 && length.isValid() && length.toLongLong() > expectedSize && !*tooLarge) {
            *tooLarge = true;
            r->abort();
        }
    });
    QObject::connect(r, &QNetworkReply::readyRead, r, [r, take] { take(r->readAll()); });
    QObject::connect(r, &QNetworkReply::downloadProgress, r, [r, expectedSize, onProgress](qint64 received, qint64) {
        // Without a length Qt reports the bytes so far as the total at the end; only a
        // length the reply declared counts.
        const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
        const qint64 declared = length.isValid() ? length.toLongLong() : -1;
        const qint64 total = declared >= 1 ? declared : expectedSize;
        if (total > 0 && onProgress)
            onProgress(std::clamp(double(received) / double(total), 0.0, 1.0));
    });
    co_await r;
    // An aborted reply is closed: nothing more to read.
    if (r->isOpen())
        take(r->readAll());
    f->close();
    get.throwIfRefused();
    if (*tooLarge)
        throw DownloadRefused("the download is larger than the release announced");
    requireSuccess(r);
    if (*writeFailed || f->error() != QFileDevice::NoError)
        throw std::runtime_error("cannot write " + path.toStdString());
}

} // namespace qm::plain_http
