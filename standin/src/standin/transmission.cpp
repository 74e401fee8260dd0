/*
 * Sends one reply over a socket in steps driven by the event loop. start() waits for the delay,
 * the hold or both before begin() writes the head and then either the whole body or the first
 * chunk. nextChunk() continues until the chunks run out, the cut is reached or a held chunk pauses
 * it until release(). Every finished path goes through end(), which also disposes of the object.
 */
#include "standin/transmission.h"

#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace qm::standin {

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return status < 400 ? "OK" : "Error";
    }
}

} // namespace

// The reply may already be finished on return, but deletion is deferred, so the pointer stays
// valid at least until control is back in the event loop.
Transmission *Transmission::start(QTcpSocket *socket, Reply reply, Shaping shaping, bool closeAfter)
{
    // Without it the last segment of a larger body waits for the peer's delayed ACK.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto *t = new Transmission(socket, std::move(reply), shaping, closeAfter);
    // Nothing is sent; the transmission ends with the connection the client closes.
    if (shaping.stall)
        return t;
    if (shaping.delayMs > 0) {
        t->delayed_ = true;
        // With the transmission as context, the timer is dropped if the connection takes it away
        // first.
        QTimer::singleShot(shaping.delayMs, t, [t] {
            t->delayed_ = false;
            // Delay and hold must both be over. If release() came during the delay, sending starts
            // here; if not, release() starts it later.
            if (!t->shaping_.held || t->released_)
                t->begin();
        });
    } else if (!shaping.held) {
        t->begin();
    }
    return t;
}

void Transmission::release()
{
    if ((!shaping_.held && shaping_.heldChunk < 0) || released_)
        return;
    // Set before going on, because nextChunk() would otherwise pause at the same chunk again.
    // During the delay this flag is all that changes.
    released_ = true;
    if (std::exchange(paused_, false))
        nextChunk();
    else if (shaping_.held && !delayed_)
        begin();
}

Transmission::Transmission(QTcpSocket *socket, Reply reply, Shaping shaping, bool closeAfter)
    : QObject(socket), socket_(socket), reply_(std::move(reply)), shaping_(shaping), closeAfter_(closeAfter)
{
}

bool Transmission::connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }

void Transmission::begin()
{
    if (!connected())
        return end(false);
    // The connection closes without a single byte of the reply.
    if (shaping_.drop)
        return end(true);
    writeHead();
    if (reply_.headOnly)
        return end(closeAfter_);
    if (!reply_.streamed) {
        // A cut body always closes the connection, since the client is still waiting for the rest
        // of the announced length.
        const bool whole = writePayload(reply_.body, false);
        return end(!whole || closeAfter_);
    }
    nextChunk();
}

void Transmission::writeHead()
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply_.status) + ' ' + reason(reply_.status) + "\r\n";
    bool typed = false;
    for (const auto &h : reply_.headers) {
        typed = typed || h.first.compare("content-type", Qt::CaseInsensitive) == 0;
        head += h.first + ": " + h.second + "\r\n";
    }
    if (!typed && !reply_.contentType.isEmpty())
        head += "Content-Type: " + reply_.contentType + "\r\n";
    if (reply_.streamed)
        head += "Transfer-Encoding: chunked\r\n";
    else
        head += "Content-Length: " + QByteArray::number(reply_.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += closeAfter_ ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    head += "\r\n";
    socket_->write(head);
}

void Transmission::nextChunk()
{
    if (!connected())
        return end(false);
    // The zero-size chunk marks the end of a streamed body. This check comes before the hold, so a
    // held index past the last chunk never pauses.
    if (index_ >= reply_.chunks.size()) {
        socket_->write("0\r\n\r\n");
        return end(closeAfter_);
    }
    if (index_ == shaping_.heldChunk && !released_) {
        paused_ = true;
        return;
    }
    const auto &chunk = reply_.chunks.at(index_);
    auto send = [this] {
        if (!connected())
            return end(false);
        // The index moves on only when the chunk is sent, so it still names the waiting chunk
        // during a delay.
        const auto &data = reply_.chunks.at(index_++).data;
        if (!writePayload(data, true))
            return end(true);
        nextChunk();
    };
    if (chunk.delayMs > 0)
        QTimer::singleShot(chunk.delayMs, this, send);
    else
        send();
}

bool Transmission::writePayload(const QByteArray &data, bool chunked)
{
    QByteArray part = data;
    bool whole = true;
    // Only body bytes count towards the cut, not the head or chunk framing. With a cut after 10
    // and 8 sent, a 5-byte piece is trimmed to 2; a body ending exactly at the cut is whole.
    if (shaping_.cutAfter >= 0 && sent_ + data.size() > shaping_.cutAfter) {
        part = data.left(qMax<qint64>(0, shaping_.cutAfter - sent_));
        whole = false;
    }
    // Gives the full size even for a trimmed piece, so the client sees an unfinished chunk. Empty
    // data gets no size line, as a size of zero would end the body.
    if (chunked && !data.isEmpty())
        socket_->write(QByteArray::number(data.size(), 16) + "\r\n");
    socket_->write(part);
    if (chunked && whole && !data.isEmpty())
        socket_->write("\r\n");
    sent_ += part.size();
    socket_->flush();
    return whole;
}

void Transmission::end(bool close)
{
    if (close && socket_->state() != QAbstractSocket::UnconnectedState)
        socket_->disconnectFromHost(); // a graceful close: what was written still arrives
    // Deferred because end() runs inside this object's own methods and timer callbacks.
    deleteLater();
}

} // namespace qm::standin
