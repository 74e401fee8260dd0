#pragma once
#include "core/state/provider.h"
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace qm {

// A newer release offered by "latest.json".
struct DesktopRelease {
    QString version;
    QString url;
    QString sha256; // 64 characters, lower case
    qint64 size = 0;
    QMap<QString, QString> notes; // language code → text

    // The notes in that language, else in English, else in Turkish, else "".
    QString notesFor(const QString &code) const;
    bool operator==(const DesktopRelease &) const = default;
};

// One entry of "releases.json".
struct ReleaseNote {
    QString version;
    QString date;
    std::optional<QString> url;
    QMap<QString, QString> notes;
    bool operator==(const ReleaseNote &) const = default;
};

// Why an install did not start: "download", "launch" or "checksum".
struct UpdateError : std::exception {
    explicit UpdateError(QString code) : code(std::move(code)), m_what("update failed: " + this->code.toStdString()) {}
    QString code;
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

namespace updater {

// The offered newer release, or none; checked again every 30 minutes. Never fails.
extern const state::Provider<std::optional<DesktopRelease>> updateProvider;
// The release list for the release notes; transport failures, a bad status and a body
// that is not JSON fail the cell.
extern const state::Provider<QList<ReleaseNote>> releasesProvider;

// Positive when a is newer than b. Only the first three dotted numbers before any "+" or
// "-" count; a part that is not a number counts as 0.
int compareVersions(const QString &a, const QString &b);

// The download folder on the service: origin + "/downloads/desktop/".
QString downloadsBase();
// The address of a file in the download folder, with its dot segments (also encoded ones)
// resolved; none when it lies elsewhere or holds an encoded "/" or a "\".
std::optional<QString> downloadAddress(const QString &url);
// The manifest's address for the running version: "latest.json?v=" + the version, encoded.
QString manifestUrl(const QString &version);
// The release a "latest.json" body offers to the running version, or none.
std::optional<DesktopRelease> releaseFromManifest(const QByteArray &body, const QString &runningVersion);
// The entries of a "releases.json" body; throws when the body is not JSON.
QList<ReleaseNote> releasesFromBody(const QByteArray &body);
// "Quillmor-Setup-" + version + ".exe", the version reduced to [0-9A-Za-z._+-].
QString installerFileName(const QString &version);

// Downloads the release's installer into a new temporary folder, checks its digest, starts
// it and ends the app with exit code 0. A redirect out of the download folder is refused.
// Fails with UpdateError; a cancelled download fails with the HTTP client's own error
// (HttpClientError). A refused download or digest leaves no folder behind.
QCoro::Task<> installUpdate(DesktopRelease release, std::function<void(double)> onProgress);

} // namespace updater

} // namespace qm
