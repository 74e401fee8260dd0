#pragma once

#include "standin/http_types.h"

#include <QAbstractHttpServer>
#include <QJsonObject>
#include <QList>
#include <QPointer>

#include <memory>

namespace qm::standin {

class Router;
class Transmission;
class State;

// The stand-in of the online service: real HTTP on 127.0.0.1, fixture data kept in memory,
// and a scripting and logging surface for tests (also reachable over HTTP under "/__standin/").
class Server : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit Server(const QString &fixturesDir = defaultFixturesDir(), QObject *parent = nullptr);
    ~Server() override;

    static QString defaultFixturesDir();

    // Binds 127.0.0.1 only; port 0 picks a free one. Gives the port, 0 on failure.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return port_; }
    QString origin() const;        // "http://127.0.0.1:N"
    QString apiBase() const;       // origin + "/api/mobile/v1/"
    QString fixturesError() const; // what failed while reading the fixtures, empty when nothing

    // Answers the next matching requests as scripted; scripts are tried in the order added.
    void script(const Script &script);
    void clearScripts();
    // Sends the replies held back so far (Script::heldBack) and goes on with the streams
    // held before a chunk (Script::holdBeforeChunk); reset() does it too.
    void releaseHeld();

    QList<LoggedRequest> log() const { return log_; }
    QList<LoggedRequest> requests(const QString &path, const QString &method = {}) const; // path as in Script
    void clearLog() { log_.clear(); }

    // Back to the fixtures: data, sessions and tokens, scripts, log, configuration.
    void reset();
    // Every access token stops working; refresh tokens stay valid and hand out new ones.
    void expireAccessTokens();
    void setConfig(const QJsonObject &config);
    QJsonObject config() const;
    // Keys put over the served "latest.json" (e.g. another "version" or a wrong "sha256").
    void setLatestOverride(const QJsonObject &keys);
    // Adds a notification to an organisation; "id" and "createdAt" are filled in when missing.
    QJsonObject addNotification(const QString &orgId, const QJsonObject &notification);
    // Makes `count` more organisations (no sites) with the account a member of each, after
    // its own: "org_many_001"… named "Kuruluş 001"…; the ids made, in order.
    QStringList addOrgs(const QString &email, int count);
    // Pause between the events of the assistant stream.
    void setStreamStepDelay(int ms) { streamStepDelayMs_ = ms; }
    int streamStepDelay() const { return streamStepDelayMs_; }
    // One line per request on stderr (the program turns it on).
    void setEcho(bool on) { echo_ = on; }

    // Signs an account in without a request, for tests that need a session to start from.
    struct Tokens {
        QString accessToken;
        QString refreshToken;
        QString orgId;
    };
    Tokens signInDirectly(const QString &email, const QString &orgId = {});

signals:
    void requestLogged(const qm::standin::LoggedRequest &entry);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Reply answer(const Request &request);
    Reply answerApi(const Request &request);
    Reply answerControl(const Request &request);
    void record(const Request &request, int status);

    std::unique_ptr<State> state_;
    std::unique_ptr<Router> router_;
    QList<Script> scripts_;
    QList<LoggedRequest> log_;
    qint64 startedMs_ = 0;
    quint16 port_ = 0;
    int streamStepDelayMs_ = 120;
    bool echo_ = false;
    qint64 served_ = 0; // the serial of the last distinct answer
    QList<QPointer<Transmission>> held_;
};

} // namespace qm::standin
