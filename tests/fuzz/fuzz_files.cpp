// The update manifests and the installer's file name, and the order-keeping JSON of the AI
// tools' files (in memory, and as a file the program edits).
#include "fuzz_targets.h"
#include "core/app_version.h"
#include "core/ordered_json.h"
#include "desktop/ai_connect.h"
#include "desktop/updater.h"
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

namespace qmfuzz {

namespace {

void requireInDownloads(const QString &url, const char *what)
{
    require(url.startsWith(qm::updater::downloadsBase()), "update_manifest", QStringLiteral("%1 outside the folder: %2").arg(QLatin1String(what), url));
    const QUrl parsed(url);
    require(parsed.adjusted(QUrl::NormalizePathSegments) == parsed, "update_manifest",
            QStringLiteral("%1 with a dot segment: %2").arg(QLatin1String(what), url));
    require(!parsed.path(QUrl::FullyEncoded).contains(QLatin1String("%2F"), Qt::CaseInsensitive), "update_manifest",
            QStringLiteral("%1 with an encoded slash: %2").arg(QLatin1String(what), url));
}

void requireFileName(const QString &version)
{
    static const QRegularExpression form(QStringLiteral("^Quillmor-Setup-[0-9A-Za-z._+-]*\\.exe$"));
    const QString name = qm::updater::installerFileName(version);
    require(form.match(name).hasMatch(), "update_manifest", QStringLiteral("the installer name \"%1\"").arg(name));
}

QCoro::Task<bool> connectCursor()
{
    try {
        co_await qm::AiConnect::connect(qm::AiClientId::cursor, QString());
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

void updateManifest(QByteArrayView data)
{
    const QByteArray body = data.toByteArray();
    for (const QString &running : {QStringLiteral("0"), qm::main::appVersion()}) {
        if (const auto release = qm::updater::releaseFromManifest(body, running)) {
            requireInDownloads(release->url, "a release");
            require(release->sha256.size() == 64, "update_manifest", QStringLiteral("a digest of %1 characters").arg(release->sha256.size()));
            require(qm::updater::compareVersions(release->version, running) > 0, "update_manifest",
                    QStringLiteral("%1 offered to %2").arg(release->version, running));
            require(release->size >= 0, "update_manifest", QStringLiteral("a negative size"));
            requireFileName(release->version);
        }
    }
    try {
        for (const qm::ReleaseNote &note : qm::updater::releasesFromBody(body))
            if (note.url)
                requireInDownloads(*note.url, "a release note");
    } catch (const std::runtime_error &) {
        // Not JSON: the list fails, as it should.
    }
    const QString text = QString::fromUtf8(data);
    if (const auto address = qm::updater::downloadAddress(text))
        requireInDownloads(*address, "an address");
    requireFileName(text);
}

void orderedJson(QByteArrayView data)
{
    const QByteArray bytes = data.toByteArray();
    const auto value = qm::OrderedJson::parse(bytes);
    if (value) {
        // parse(write(parse(x))) == parse(x), in both written forms.
        const auto indented = qm::OrderedJson::parse(value->toIndented());
        require(indented && *indented == *value, "ordered_json", QStringLiteral("the indented form reads back otherwise"));
        const auto compact = qm::OrderedJson::parse(value->toCompact());
        require(compact && *compact == *value, "ordered_json", QStringLiteral("the compact form reads back otherwise"));
    }

    // The same bytes as Cursor's file: refused and left alone unless they are an object
    // (or blank); otherwise our entry is added and everything else stays in its place.
    const QString path = qm::AiConnect::cursorConfig();
    {
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "ordered_json",
                QStringLiteral("cannot write %1").arg(path));
    }
    const bool blank = bytes.trimmed().isEmpty();
    const bool connected = QCoro::waitFor(connectCursor());
    const QByteArray after = readAll(path);
    if (!blank && (!value || !value->isObject())) {
        require(!connected && after == bytes, "ordered_json", QStringLiteral("a file that is no JSON object was changed"));
        return;
    }
    require(connected, "ordered_json", QStringLiteral("an object file was refused"));
    const auto written = qm::OrderedJson::parse(after);
    require(written && written->isObject(), "ordered_json", QStringLiteral("the written file does not read back"));
    const qm::OrderedJson *servers = written->find(QStringLiteral("mcpServers"));
    require(servers && servers->contains(QStringLiteral("quillmor")), "ordered_json", QStringLiteral("no entry after connecting"));
    if (!value)
        return;
    // Every other member keeps its value and its place.
    std::vector<qm::OrderedJson::Member> before;
    for (const auto &m : value->members())
        if (m.key != QLatin1String("mcpServers"))
            before.push_back(m);
    std::vector<qm::OrderedJson::Member> kept;
    for (const auto &m : written->members())
        if (m.key != QLatin1String("mcpServers"))
            kept.push_back(m);
    require(kept == before, "ordered_json", QStringLiteral("other members changed"));
}

} // namespace qmfuzz
