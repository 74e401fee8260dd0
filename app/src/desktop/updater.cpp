/*
 * Finds newer releases, lists past ones and installs an offered one. The two providers fetch JSON
 * from the download folder and hand the body to the parsing functions, which pass every file
 * address through downloadAddress(); the same test decides on redirects. installUpdate() then
 * works in a fixed order: download into a fresh folder, compare the digest, start the installer,
 * take down tray and window, leave the event loop. A failed check for updates only means no offer,
 * while a failed release list or install reaches its caller as an exception.
 */
#include "desktop/updater.h"
#include "core/api/client.h"
#include "core/api/models.h"
#include "core/app_version.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/logging.h"
#include "desktop/plain_http.h"
#include "desktop/tray_state.h"
#include <engine/method_channel.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <limits>

namespace qm {

QString DesktopRelease::notesFor(const QString &code) const
{
    // A language that is present wins even if its text is empty. With notes in "en" and "tr" only,
    // the code "de" gets the English text.
    for (const QString &c : {code, QStringLiteral("en"), QStringLiteral("tr")})
        if (notes.contains(c))
            return notes.value(c);
    return {};
}

namespace updater {

namespace {

using namespace std::chrono_literals;

QString textForm(const QJsonValue &v) { return models::textOf(v); }

QMap<QString, QString> notesOf(const QJsonValue &v)
{
    QMap<QString, QString> out;
    const QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it)
        out.insert(it.key(), textForm(it.value()));
    return out;
}

std::optional<QJsonDocument> decode(const QByteArray &body, const char *empty)
{
    QJsonParseError error;
    // An empty body is parsed as the caller's substitute, "{}" or "[]", so it counts as an empty
    // answer and not as broken JSON.
    const QJsonDocument doc = QJsonDocument::fromJson(body.isEmpty() ? QByteArray(empty) : body, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

qint64 numberAt(const QStringList &numbers, int i)
{
    if (i >= numbers.size())
        return 0;
    const QString &p = numbers.at(i);
    if (p.isEmpty())
        return 0;
    // Only ASCII digits are accepted, because toLongLong() alone would also take a sign. Thus "-1"
    // and "3a" count as 0, and so does a number too large for 64 bits.
    for (const QChar c : p)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qint64 n = p.toLongLong(&ok);
    return ok ? n : 0;
}

QStringList numbersOf(const QString &version)
{
    // The cut is at whichever separator comes first: in "1.4.0-beta+7" that is the "-" at index 5,
    // which leaves "1", "4" and "0".
    qsizetype cut = version.size();
    for (const QChar sep : {QLatin1Char('+'), QLatin1Char('-')}) {
        const qsizetype at = version.indexOf(sep);
        if (at >= 0 && at < cut)
            cut = at;
    }
    return version.left(cut).split(QLatin1Char('.'));
}

// Everything of an update comes from the download folder: a redirect may move within it,
// never out of it.
bool inDownloadFolder(const QUrl &to) { return downloadAddress(to.toString(QUrl::FullyEncoded)).has_value(); }

QCoro::Task<QByteArray> fetchManifest(QString url) { co_return co_await plain_http::getText(QUrl(url), 15s, &inDownloadFolder); }

QCoro::Task<std::optional<DesktopRelease>> checkForUpdate(state::Ref &ref)
{
    // The repeat is requested before the first wait and outside the try, so a check that fails is
    // still followed by the next one.
    ref.refreshEvery(1800s);
    try {
        const QString version = main::appVersion();
        const QByteArray body = co_await fetchManifest(manifestUrl(version));
        co_return releaseFromManifest(body, version);
    } catch (...) {
        // Being offline, a bad status or an unusable body all end as no offer, so the card just
        // stays hidden.
        co_return std::nullopt;
    }
}

QCoro::Task<QList<ReleaseNote>> loadReleases(state::Ref &)
{
    // There is no catch here on purpose of the contract: the exception has to reach the cell so
    // that the release list can show a failure.
    const QByteArray body = co_await fetchManifest(downloadsBase() + QStringLiteral("releases.json"));
    co_return releasesFromBody(body);
}

bool insideFolder(const QString &file, const QString &folder)
{
    // Only a direct child passes, not a file in a subfolder. Both paths are cleaned first, so "."
    // and ".." in them cannot hide where the file really lies.
    const QString parent = QFileInfo(QDir::cleanPath(file)).absolutePath();
    return QDir::cleanPath(parent) == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString sha256Of(const QString &path)
{
    QFile file(path);
    // An empty result stands for a file that cannot be opened or read. It can never equal the 64
    // characters that releaseFromManifest() demands, so such a file fails the digest comparison.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// The Linux form of starting a downloaded .exe: it must be executable first.
void makeExecutable(const QString &path)
{
#ifndef Q_OS_WIN
    // The bits are added to the present permissions, since setPermissions() replaces the whole
    // set.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser);
#else
    Q_UNUSED(path)
#endif
}

// Once the installer runs the app must go, whatever a plugin answers.
QCoro::Task<> step(QString channel, QString method, QVariant arguments)
{
    try {
        engine::MethodChannel ch(channel, EngineContext::messenger());
        co_await ch.invoke(method, arguments);
    } catch (const std::exception &e) {
        // The failure is logged and dropped, so the remaining steps of the shutdown still run.
        logging::warning(lcUpdate()) << "[update]" << channel << method << "failed:" << e.what();
    }
}

} // namespace

int compareVersions(const QString &a, const QString &b)
{
    const QStringList pa = numbersOf(a);
    const QStringList pb = numbersOf(b);
    for (int i = 0; i < 3; ++i) {
        // Parts are compared as numbers, so 1.10.0 is newer than 1.9.3: the second parts give 10 -
        // 9 = 1. Missing parts count as 0, which makes "1.4" equal to "1.4.0", and "1.4.0-beta"
        // equals "1.4.0" as well.
        const qint64 x = numberAt(pa, i);
        const qint64 y = numberAt(pb, i);
        if (x != y) {
            // The difference can exceed an int, and a plain cast could flip its sign. For first
            // parts 3000000000 and 1 the result is held at the largest int and stays positive.
            const long double d = static_cast<long double>(x) - static_cast<long double>(y);
            if (d > std::numeric_limits<int>::max())
                return std::numeric_limits<int>::max();
            if (d < std::numeric_limits<int>::min())
                return std::numeric_limits<int>::min();
            return static_cast<int>(d);
        }
    }
    return 0;
}

QString manifestUrl(const QString &version)
{
    return downloadsBase() + QStringLiteral("latest.json?v=") + QString::fromLatin1(QUrl::toPercentEncoding(version));
}

QString downloadsBase() { return Env::apiBaseUrl() + QStringLiteral("/downloads/desktop/"); }

namespace {

// RFC 3986's removal of dot segments, on an encoded path. Not QUrl::NormalizePathSegments:
// Qt 6.4 also drops a segment that only starts with a dot (".p" becomes "").
QString withoutDotSegments(const QString &path)
{
    // Segments are copied one by one and ".." takes back the last one kept: "/a/./b/../c" becomes
    // "/a/c".
    QStringList out;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < segments.size(); ++i) {
        // Only the comparison uses the decoded text, so "%2E%2E" counts as "..", while other
        // segments keep their encoding in the result.
        const QString decoded = QUrl::fromPercentEncoding(segments[i].toLatin1());
        const bool last = i + 1 == segments.size();
        if (decoded == QLatin1String(".") || decoded == QLatin1String("..")) {
            // The first entry is the empty text before the leading slash. Keeping it leaves the
            // path absolute, so "/../x" becomes "/x".
            if (decoded == QLatin1String("..") && out.size() > 1)
                out.removeLast();
            if (last)
                out << QString(); // "a/." and "a/.." end with a slash
            continue;
        }
        out << segments[i];
    }
    return out.join(QLatin1Char('/'));
}

} // namespace

std::optional<QString> downloadAddress(const QString &url)
{
    // Strict parsing refuses a malformed address instead of repairing it into something else.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid())
        return std::nullopt;
    // QUrl decodes "%2E" to "." before the dot segments are resolved. An encoded "/" or "\"
    // would be a separator only to the server, after this test: refused.
    const QString raw = parsed.path(QUrl::FullyEncoded);
    if (raw.contains(QLatin1String("%2F"), Qt::CaseInsensitive) || raw.contains(QLatin1String("%5C"), Qt::CaseInsensitive)
        || raw.contains(QLatin1Char('\\')))
        return std::nullopt;
    QUrl normal = parsed;
    // The path is still encoded, and this mode reads its percent signs as such; decoded mode would
    // turn "%20" into "%2520".
    normal.setPath(withoutDotSegments(raw), QUrl::TolerantMode);
    const QString resolved = normal.toString(QUrl::FullyEncoded);
    // The base holds the origin and ends with a slash, so another host fails and so does a sibling
    // such as "/downloads/desktop-old/". A file reached through "../" fails too, as its dots are
    // already resolved here.
    if (!resolved.startsWith(downloadsBase()))
        return std::nullopt;
    // Callers get the resolved text, so the address they request is exactly the one that was
    // tested.
    return resolved;
}

std::optional<DesktopRelease> releaseFromManifest(const QByteArray &body, const QString &runningVersion)
{
    const auto doc = decode(body, "{}");
    if (!doc || !doc->isObject())
        return std::nullopt;
    const QJsonObject o = doc->object();
    DesktopRelease r;
    r.version = textForm(o.value(QStringLiteral("version")));
    r.url = textForm(o.value(QStringLiteral("url")));
    // Lower case matches the hex digits of sha256Of(), as the two are later compared as plain
    // text.
    r.sha256 = textForm(o.value(QStringLiteral("sha256"))).toLower();
    const std::optional<QString> address = downloadAddress(r.url);
    if (r.version.isEmpty() || !address || r.sha256.size() != 64)
        return std::nullopt;
    r.url = *address;
    // The running version itself is no offer, nor is an older one, so a manifest that falls back
    // never causes a downgrade.
    if (compareVersions(r.version, runningVersion) <= 0)
        return std::nullopt;
    r.notes = notesOf(o.value(QStringLiteral("notes")));
    const QJsonValue size = o.value(QStringLiteral("size"));
    if (!size.isUndefined() && !size.isNull()) {
        // A missing or null size leaves 0, but one of another type, such as "123" in quotes,
        // rejects the whole offer.
        if (!size.isDouble())
            return std::nullopt;
        // Fractions are dropped: 1048576.9 gives 1048576. The bound lies just below the largest
        // qint64 (about 9.22e18), because converting a double beyond that range is undefined.
        const double d = std::trunc(size.toDouble());
        // A size below zero says nothing: the download goes on without a limit, as with none.
        r.size = d >= 9.0e18 ? std::numeric_limits<qint64>::max() : d < 0 ? 0 : qint64(d);
    }
    return r;
}

QList<ReleaseNote> releasesFromBody(const QByteArray &body)
{
    const auto doc = decode(body, "[]");
    if (!doc)
        throw std::runtime_error("releases.json is not JSON");
    QList<ReleaseNote> out;
    // Valid JSON of another shape gives an empty list, and entries that are not objects are
    // skipped; only unparsable text throws.
    if (!doc->isArray())
        return out;
    for (const QJsonValue &v : doc->array()) {
        if (!v.isObject())
            continue;
        const QJsonObject o = v.toObject();
        ReleaseNote n;
        n.version = textForm(o.value(QStringLiteral("version")));
        n.date = textForm(o.value(QStringLiteral("date")));
        const QJsonValue url = o.value(QStringLiteral("url"));
        if (url.isString())
            n.url = downloadAddress(url.toString());
        n.notes = notesOf(o.value(QStringLiteral("notes")));
        out.append(n);
    }
    return out;
}

QString installerFileName(const QString &version)
{
    QString safe = version;
    for (QChar &c : safe) {
        // The ranges are spelled out so that letters and digits beyond ASCII are replaced too.
        // Separators go as well: "1.5.0/../x" becomes "1.5.0_.._x", which is a single file name.
        const bool ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('+')
            || c == QLatin1Char('-');
        if (!ok)
            c = QLatin1Char('_');
    }
    return QStringLiteral("Quillmor-Setup-") + safe + QStringLiteral(".exe");
}

const state::Provider<std::optional<DesktopRelease>> updateProvider(&checkForUpdate, {.name = QStringLiteral("updateProvider")});
const state::Provider<QList<ReleaseNote>> releasesProvider(&loadReleases, {.name = QStringLiteral("releasesProvider")});

QCoro::Task<> installUpdate(DesktopRelease release, std::function<void(double)> onProgress)
{
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("quillmor-updateXXXXXX")));
    if (!dir.isValid())
        throw UpdateError(QStringLiteral("download"));
    // The installer runs from this folder after the app has ended, so leaving this function must
    // not delete it. From here on, removing it takes an explicit call.
    dir.setAutoRemove(false);
    const QString folder = dir.path();
    const QString target = QDir(folder).filePath(installerFileName(release.version));
    if (!insideFolder(target, folder))
        throw UpdateError(QStringLiteral("download"));

    try {
        co_await plain_http::download(QUrl(release.url), target, release.size, &inDownloadFolder, onProgress);
    } catch (const HttpClientError &) {
        // This handler has to come before the catch-all, which would turn the error into an
        // UpdateError.
        throw; // a cancellation goes to the caller as it came
    } catch (const plain_http::DownloadRefused &e) {
        // Nothing of a refused download is kept: no stray installer in the temporary folder.
        logging::warning(lcUpdate()) << "[update] download refused:" << e.what();
        QDir(folder).removeRecursively();
        throw UpdateError(QStringLiteral("download"));
    } catch (...) {
        throw UpdateError(QStringLiteral("download"));
    }

    // The digest is compared before the file is made executable or started. The folder goes first
    // on a mismatch, so the rejected file does not stay behind.
    if (sha256Of(target) != release.sha256) {
        QDir(folder).removeRecursively();
        throw UpdateError(QStringLiteral("checksum"));
    }

    makeExecutable(target);
    const QStringList arguments{QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"), QStringLiteral("/NORESTART"),
                                QStringLiteral("/CLOSEAPPLICATIONS")};
    // A detached process outlives this app, which has to end while the installer goes on.
    if (!QProcess::startDetached(target, arguments))
        throw UpdateError(QStringLiteral("launch"));
    logging::debug(lcUpdate()) << "[update] installer started:" << target;

    co_await step(QStringLiteral("quillmor/tray"), QStringLiteral("destroy"), {});
    // The flag is cleared even if the tray call failed, as step() swallows the error and the app
    // is leaving anyway.
    desktop::setTrayIconExists(false);
    const QVariantMap preventOff{{QStringLiteral("value"), false}};
    // Close prevention is lifted before the window is destroyed, so that it cannot hold up the
    // end.
    co_await step(QStringLiteral("quillmor/window"), QStringLiteral("setPreventClose"), preventOff);
    co_await step(QStringLiteral("quillmor/window"), QStringLiteral("destroy"), {});
    // This only tells the event loop to stop; the coroutine still returns to its caller normally.
    QCoreApplication::exit(0);
}

} // namespace updater

} // namespace qm
