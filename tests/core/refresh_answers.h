#pragma once
// How the stand-in answers "auth/refresh" while a test looks at what the client makes of
// it: the rows a refresh-outcome table shares, and the script for each.
#include "standin/server.h"
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>

namespace qmtest {

// "drop": the connection closes without a reply (QtNetwork sends once more, hence every
// request); "stall": no reply at all until the client's time-out; else the status, with
// an error body (a 200 carries an empty access token).
inline qm::standin::Script refreshAnswer(const QString &answer)
{
    using qm::standin::Script;
    const QString path = QStringLiteral("auth/refresh");
    Script s = answer == QLatin1String("drop") ? Script::dropped(path)
        : answer == QLatin1String("stall")     ? Script::stalled(path)
                                               : Script();
    if (!s.drop && !s.stall) {
        s.path = path;
        s.status = answer.toInt();
        const QJsonObject body = s.status == 200 ? QJsonObject{{"ok", true}, {"data", QJsonObject{{"accessToken", ""}}}}
                                                 : QJsonObject{{"ok", false}, {"error", "refresh_failed"}, {"message", "Service message"}};
        s.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    return s.onMethod(QStringLiteral("POST")).repeat(0);
}

// Columns: answer, signedOut (the service refused), then what the request that waited
// fails with when it did not: status, code and message key.
inline void refreshAnswerRows()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("messageKey");
    QTest::newRow("connection closed") << "drop" << false << 0 << "offline"
                                       << "errors.offline";
    QTest::newRow("no reply in time") << "stall" << false << 0 << "timeout"
                                      << "errors.offline";
    for (int status : {500, 502, 503, 504})
        QTest::addRow("%d", status) << QString::number(status) << false << status << "error"
                                    << "errors.generic";
    QTest::newRow("429") << "429" << false << 429 << "rate_limited"
                         << "errors.rateLimited";
    for (int status : {400, 401, 403, 404})
        QTest::addRow("%d refuses", status) << QString::number(status) << true << 401 << ""
                                            << "";
    QTest::newRow("200 without an access token refuses") << "200" << true << 401 << ""
                                                         << "";
}

} // namespace qmtest
