#pragma once
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <stdexcept>

// Requests of the download folder: none of the REST client's base address, headers or
// authorization. One manager of their own for the run.
namespace qm::plain_http {

// A download stopped by its own rules: a redirect to an address it may not fetch, or more
// bytes than announced.
class DownloadRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether a redirect to this (absolute) address may be followed.
using RedirectRule = std::function<bool(const QUrl &)>;

// The body of a GET. With a rule, a redirect is followed only where it allows (and
// DownloadRefused thrown otherwise). Throws std::runtime_error on a transport failure, a
// time-out (no bytes for `timeout`) or a status outside 200..299.
QCoro::Task<QByteArray> getText(QUrl url, std::chrono::milliseconds timeout, RedirectRule allowRedirect = {});

// Streams a GET into the file at `path` (created or truncated), without a time-out. A
// redirect is followed only to an address `allowRedirect` accepts (none without a rule);
// any other stops the download. When `expectedSize` is positive, a reply that announces or sends more bytes is
// stopped too. Progress is received ÷ total, clamped to 0..1, where the total is the reply's
// length when it has one, else `expectedSize`; without a total nothing is reported.
// Throws DownloadRefused for a stop by these rules, HttpClientError when the request was
// cancelled, std::runtime_error for any other failure; a partial file stays.
QCoro::Task<> download(QUrl url, QString path, qint64 expectedSize, RedirectRule allowRedirect, std::function<void(double)> onProgress);

} // namespace qm::plain_http
