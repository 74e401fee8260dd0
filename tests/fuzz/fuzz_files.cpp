// The update manifests and the installer's file name, and the order-keeping JSON of the AI
// tools' files (in memory, and as a file the program edits).
#include "core/app_version.h"
#include "core/ordered_json.h"
#include "desktop/ai_connect.h"
#include "desktop/updater.h"
#include "fuzz_targets.h"
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace qmfuzz {

namespace {

// The prefix test alone would pass the folder's address followed by "../x", which climbs out
// again, so the path is also checked piece by piece. `what` only names the kind of address in the
// failure text.
void requireInDownloads(const QString &url, const char *what)
{
    require(url.startsWith(qm::updater::downloadsBase()), "update_manifest",
            QStringLiteral("%1 outside the folder: %2").arg(QLatin1String(what), url));
    const QUrl parsed(url);
    // Segment by segment (not QUrl::NormalizePathSegments: Qt 6.4 also drops ".p").
    for (const QString &segment : parsed.path(QUrl::FullyEncoded).split(QLatin1Char('/'))) {
        // Decoding comes before the comparison, so a segment spelled "%2e%2e" counts as "..". Only
        // whole segments are compared, which leaves a name like "a..b" acceptable.
        const QString decoded = QUrl::fromPercentEncoding(segment.toLatin1());
        require(decoded != QLatin1String(".") && decoded != QLatin1String(".."), "update_manifest",
                QStringLiteral("%1 with a dot segment: %2").arg(QLatin1String(what), url));
    }
    // The split above sees only literal slashes: "..%2Fx" stays one segment and decodes to "../x",
    // which equals neither dot form. It has to be caught here, in either case of the hex digit.
    require(!parsed.path(QUrl::FullyEncoded).contains(QLatin1String("%2F"), Qt::CaseInsensitive), "update_manifest",
            QStringLiteral("%1 with an encoded slash: %2").arg(QLatin1String(what), url));
}

void requireFileName(const QString &version)
{
    // The class holds no slash, backslash, colon or space, so the name cannot carry a path. The
    // star accepts an empty version too, giving "Quillmor-Setup-.exe".
    static const QRegularExpression form(QStringLiteral("^Quillmor-Setup-[0-9A-Za-z._+-]*\\.exe$"));
    const QString name = qm::updater::installerFileName(version);
    require(form.match(name).hasMatch(), "update_manifest", QStringLiteral("the installer name \"%1\"").arg(name));
}

// Turns every exception into false, since orderedJson() only asks whether the file was accepted;
// change() is the variant that keeps the error code.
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
    // A file that cannot be opened reads as empty, the same as an empty one. Where that difference
    // matters, as for the backup, callers test for existence as well.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The error code a change of a tool's file ends with; "" when it succeeded.
QCoro::Task<QString> change(bool connecting, qm::AiClientId id)
{
    // Only AiConnectError becomes a code. Any other exception passes through waitFor() to the
    // caller and is not mistaken for a refusal.
    try {
        if (connecting)
            co_await qm::AiConnect::connect(id, QStringLiteral("fuzz"));
        else
            co_await qm::AiConnect::disconnect(id);
        co_return QString();
    } catch (const qm::AiConnectError &e) {
        co_return e.code;
    }
}

// The members other than `skip`, in their order.
std::vector<qm::OrderedJson::Member> othersThan(const qm::OrderedJson &object, const QString &skip)
{
    // Returning a vector makes == compare keys, values and order in one step:
    // {"a":1,"servers":{},"b":2} without "servers" gives a, b, and a result of b, a would differ.
    std::vector<qm::OrderedJson::Member> out;
    for (const auto &m : object.members())
        if (m.key != skip)
            out.push_back(m);
    return out;
}

// The file as read after a change, with everything but our entry as it was before.
void requireKept(const qm::OrderedJson &before, const QString &path, const QString &table, bool entry)
{
    // Reads from disk, not from a returned value, so what is checked is what the tool itself would
    // load.
    const auto after = qm::OrderedJson::parse(readAll(path));
    require(after && after->isObject(), "ai_config", QStringLiteral("%1 does not read back").arg(path));
    require(othersThan(*after, table) == othersThan(before, table), "ai_config", QStringLiteral("other settings changed"));
    const qm::OrderedJson *servers = after->find(table);
    // == binds tighter than &&, so `entry` is compared with contains() alone. The table must exist
    // as an object even when no entry is expected, so after a removal this may be called only if
    // the table was there before.
    require(servers && servers->isObject() && servers->contains(QStringLiteral("quillmor")) == entry, "ai_config",
            QLatin1String(entry ? "no entry after connecting" : "an entry after disconnecting"));
    // When the table was absent or not an object there were no other servers to preserve, and the
    // comparison is skipped.
    if (const qm::OrderedJson *old = before.find(table); old && old->isObject())
        require(othersThan(*servers, QStringLiteral("quillmor")) == othersThan(*old, QStringLiteral("quillmor")), "ai_config",
                QStringLiteral("other servers changed"));
}

} // namespace

void updateManifest(QByteArrayView data)
{
    const QByteArray body = data.toByteArray();
    // Because an offer must be newer than the running version, a manifest with a version below the
    // app's own can yield a release only for "0"; the second round uses the real version.
    for (const QString &running : {QStringLiteral("0"), qm::main::appVersion()}) {
        if (const auto release = qm::updater::releaseFromManifest(body, running)) {
            requireInDownloads(release->url, "a release");
            // A SHA-256 digest is 32 bytes, so 64 hex characters.
            require(release->sha256.size() == 64, "update_manifest",
                    QStringLiteral("a digest of %1 characters").arg(release->sha256.size()));
            // Strictly greater: a manifest naming the running version itself must not be offered
            // as an update.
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
    // The same bytes now serve as a bare address and as a version. The file name rule must
    // therefore hold for arbitrary text, not just for versions a manifest got through.
    const QString text = QString::fromUtf8(data);
    if (const auto address = qm::updater::downloadAddress(text))
        requireInDownloads(*address, "an address");
    requireFileName(text);
}

void orderedJson(QByteArrayView data)
{
    const QByteArray bytes = data.toByteArray();
    const auto value = qm::OrderedJson::parse(bytes);
    // Unparsable bytes skip only the round trip; they are still needed below as a file that must
    // be refused.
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
        // The inner block closes the file, which flushes it, before the connect step reads it.
        QFile f(path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "ordered_json",
                QStringLiteral("cannot write %1").arg(path));
    }
    const bool blank = bytes.trimmed().isEmpty();
    const bool connected = QCoro::waitFor(connectCursor());
    const QByteArray after = readAll(path);
    // A valid value of another kind, such as [1], is refused just like broken text. Blank input is
    // exempt because it counts as a new file.
    if (!blank && (!value || !value->isObject())) {
        require(!connected && after == bytes, "ordered_json", QStringLiteral("a file that is no JSON object was changed"));
        return;
    }
    require(connected, "ordered_json", QStringLiteral("an object file was refused"));
    const auto written = qm::OrderedJson::parse(after);
    require(written && written->isObject(), "ordered_json", QStringLiteral("the written file does not read back"));
    const qm::OrderedJson *servers = written->find(QStringLiteral("mcpServers"));
    require(servers && servers->contains(QStringLiteral("quillmor")), "ordered_json", QStringLiteral("no entry after connecting"));
    // Only a blank file gets here without a value, and it had no members to compare.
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
    // Vector equality covers order too, so a member that kept its value but moved fails.
    require(kept == before, "ordered_json", QStringLiteral("other members changed"));
}

void aiConfig(QByteArrayView data)
{
    // The first byte chooses the tool; the rest is its file. Each is edited the way the
    // connect screen does it: removal first, then (where no key is needed) connect and
    // removal again.
    if (data.isEmpty())
        return;
    struct Tool {
        qm::AiClientId id;
        QString path;
        QString table;
    };
    const Tool tools[] = {{qm::AiClientId::cursor, qm::AiConnect::cursorConfig(), QStringLiteral("mcpServers")},
                          {qm::AiClientId::vscode, qm::AiConnect::vscodeConfig(), QStringLiteral("servers")},
                          {qm::AiClientId::claudeDesktop, qm::AiConnect::claudeDesktopConfig(), QStringLiteral("mcpServers")}};
    // Without the cast, a byte of 0xFF could be -1 where char is signed, and -1 % 3 is -1, outside
    // the array. As unsigned it is 255 % 3 = 0, the first tool.
    const Tool &tool = tools[static_cast<unsigned char>(data.front()) % 3];
    const QByteArray bytes = data.sliced(1).toByteArray();
    const QString backup = tool.path + QStringLiteral(".quillmor-bak");
    // Opening a QFile for writing does not create missing folders.
    QDir().mkpath(QFileInfo(tool.path).absolutePath());
    // A backup left by an earlier input would break the checks below that none was written.
    QFile::remove(backup);
    {
        QFile f(tool.path);
        require(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size(), "ai_config",
                QStringLiteral("cannot write %1").arg(tool.path));
    }
    const auto value = qm::OrderedJson::parse(bytes);
    const bool blank = bytes.trimmed().isEmpty();
    if (!blank && (!value || !value->isObject())) {
        // Both directions must refuse with the same code, and the bytes are compared only after
        // both have run.
        require(QCoro::waitFor(change(false, tool.id)) == QLatin1String("badJson"), "ai_config",
                QStringLiteral("removal took no JSON map"));
        if (tool.id != qm::AiClientId::claudeDesktop)
            require(QCoro::waitFor(change(true, tool.id)) == QLatin1String("badJson"), "ai_config",
                    QStringLiteral("connect took no JSON map"));
        require(readAll(tool.path) == bytes && !QFileInfo::exists(backup), "ai_config",
                QStringLiteral("a file that is no JSON map was changed"));
        return;
    }
    // A blank file is treated as an empty object, so the later comparisons have a starting point.
    const qm::OrderedJson before = value ? *value : qm::OrderedJson::object();
    const qm::OrderedJson *servers = before.find(tool.table);
    // A table that is no object, such as "servers": 5, counts as unregistered: removal must leave
    // it alone, and connecting must end with an object there.
    const bool registered = servers && servers->isObject() && servers->contains(QStringLiteral("quillmor"));
    require(QCoro::waitFor(change(false, tool.id)).isEmpty(), "ai_config", QStringLiteral("removal failed"));
    if (!registered) {
        // Compared byte for byte, not as JSON, so even a change of spacing counts as a write.
        require(readAll(tool.path) == bytes && !QFileInfo::exists(backup), "ai_config", QStringLiteral("removal without an entry wrote"));
    } else {
        require(readAll(backup) == bytes, "ai_config", QStringLiteral("the backup is not the previous file"));
        requireKept(before, tool.path, tool.table, false);
    }
    if (tool.id == qm::AiClientId::claudeDesktop)
        return;
    require(QCoro::waitFor(change(true, tool.id)).isEmpty(), "ai_config", QStringLiteral("connect failed"));
    // `before` still serves as the reference after the first removal, since requireKept() leaves
    // our own entry out of the comparison.
    requireKept(before, tool.path, tool.table, true);
    require(QCoro::waitFor(change(false, tool.id)).isEmpty(), "ai_config", QStringLiteral("the second removal failed"));
    // The table must outlast its last entry: starting from {}, connecting adds it and this removal
    // has to leave it in place without our entry.
    requireKept(before, tool.path, tool.table, false);
}

} // namespace qmfuzz
