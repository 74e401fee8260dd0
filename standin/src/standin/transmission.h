#pragma once

#include "standin/http_types.h"

#include <QObject>

class QTcpSocket;

namespace qm::standin {

// Writes one reply onto a connection, on the event loop: an optional delay first, a streamed
// body chunk by chunk, and for tests a body cut after some bytes or no answer at all.
class Transmission : public QObject {
    Q_OBJECT

public:
    struct Shaping {
        int delayMs = 0;
        int cutAfter = -1;
        bool drop = false;
        bool held = false;  // begins on release(), after the delay
        bool stall = false; // never answered; ends with the connection the client closes
        int heldChunk = -1; // a streamed body waits before this chunk for release()
    };

    // The transmission lives as a child of the socket, so it ends with the connection.
    static Transmission *start(QTcpSocket *socket, Reply reply, Shaping shaping, bool closeAfter);
    // A held transmission goes on.
    void release();

private:
    Transmission(QTcpSocket *socket, Reply reply, Shaping shaping, bool closeAfter);

    void begin();
    void writeHead();
    void nextChunk();
    bool writePayload(const QByteArray &data, bool chunked); // false when the cut was reached
    void end(bool close);
    bool connected() const;

    QTcpSocket *socket_;
    Reply reply_;
    Shaping shaping_;
    bool delayed_ = false; // the delay is still running
    bool released_ = false;
    bool paused_ = false; // waiting before the held chunk
    bool closeAfter_;
    qint64 sent_ = 0;
    int index_ = 0;
};

} // namespace qm::standin
