#include "standin/downloads.h"

#include "standin/paths.h"
#include "standin/state.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qm::standin::downloads {

namespace {

QString rootOf(const State &state) { return QDir(state.fixturesDir()).filePath(QStringLiteral("downloads")); }

// The origin the client used, so that manifest addresses point back at this stand-in.
QString originOf(const Request &request, quint16 port)
{
    static const QRegularExpression hostRe(QStringLiteral("^(127\\.0\\.0\\.1|localhost|\\[::1\\]):\\d{1,5}$"));
    const QString host = QString::fromLatin1(request.header("host"));
    if (hostRe.match(host).hasMatch())
        return QStringLiteral("http://") + host;
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// A file below the download folder, or "" when the path leaves it or names no file.
QString fileFor(const State &state, const QStringList &segments)
{
    for (const auto &s : segments)
        if (s.isEmpty() || s == QLatin1String(".") || s == QLatin1String("..") || s.contains(QLatin1Char('/'))
            || s.contains(QLatin1Char('\\')))
            return {};
    const QString root = QFileInfo(rootOf(state)).canonicalFilePath();
    const QFileInfo info(QDir(root).filePath(segments.join(QLatin1Char('/'))));
    const QString path = info.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + QLatin1Char('/')) || !info.isFile())
        return {};
    return path;
}

QByteArray typeOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".json")))
        return "application/json";
    if (path.endsWith(QLatin1String(".md")))
        return "text/markdown; charset=utf-8";
    return "application/octet-stream";
}

QJsonObject latest(const Request &request, State &state, quint16 port)
{
    const auto release = state.downloads.value("latest").toObject();
    const QString file = release.value("file").toString();
    QFile installer(fileFor(state, {QStringLiteral("desktop"), file}));
    QByteArray digest;
    qint64 size = 0;
    if (installer.open(QIODevice::ReadOnly)) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        hash.addData(&installer);
        digest = hash.result().toHex();
        size = installer.size();
    }
    QJsonObject doc{{"version", release.value("version")},
                    {"url", originOf(request, port) + paths::downloadsBase + QStringLiteral("desktop/") + file},
                    {"sha256", QString::fromLatin1(digest)},
                    {"size", size},
                    {"notes", release.value("notes").toObject()}};
    for (auto it = state.latestOverride.begin(); it != state.latestOverride.end(); ++it)
        doc.insert(it.key(), it.value());
    return doc;
}

QJsonArray releases(const Request &request, State &state, quint16 port)
{
    QJsonArray out;
    for (const auto &v : state.downloads.value("releases").toArray()) {
        auto entry = v.toObject();
        const QString file = entry.take("file").toString();
        if (!file.isEmpty())
            entry.insert("url", originOf(request, port) + paths::downloadsBase + QStringLiteral("desktop/") + file);
        out.append(entry);
    }
    return out;
}

} // namespace

Reply serve(const Request &request, State &state, quint16 port)
{
    if (request.method != QLatin1String("GET") && request.method != QLatin1String("HEAD"))
        return Reply::error(405, QStringLiteral("method_not_allowed"), QStringLiteral("Only GET is served here."));
    QStringList segments;
    for (const auto &part : request.path.mid(paths::downloadsBase.size()).split(QLatin1Char('/')))
        segments.append(QUrl::fromPercentEncoding(part.toUtf8()));
    const QString joined = segments.join(QLatin1Char('/'));
    if (joined == QLatin1String("desktop/latest.json"))
        return Reply::json(200, latest(request, state, port));
    if (joined == QLatin1String("desktop/releases.json"))
        return Reply::json(200, releases(request, state, port));
    QFile file(fileFor(state, segments));
    if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly))
        return Reply::notFound(request);
    return Reply::raw(200, file.readAll(), typeOf(file.fileName()));
}

} // namespace qm::standin::downloads
