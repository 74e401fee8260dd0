// The self-update against the stand-in service: the manifest rules, the release list, the
// version comparison, the installer's file name, and installs that fail or succeed.
#include "test_main.h"
#include "core/app_version.h"
#include "core/env.h"
#include "core/state/container.h"
#include "desktop/updater.h"
#include "settled_value.h"
#include "standin/server.h"
#include "task_wait.h"
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using qm::DesktopRelease;
using qm::UpdateError;
using qm::standin::Script;
namespace updater = qm::updater;

namespace {

// Paths without an origin, because the service's port is known only once it listens. Tests put
// origin() in front where a full address is needed.
const QString kLatest = QStringLiteral("/downloads/desktop/latest.json");
const QString kReleases = QStringLiteral("/downloads/desktop/releases.json");
const QString kInstaller = QStringLiteral("/downloads/desktop/Quillmor-Setup-1.4.0.exe");

// Builds a scripted answer for one path. Callers add headers or a cut to the result before they
// hand it to the server.
Script raw(const QString &path, int status, QByteArray body, QByteArray type = "application/json")
{
    Script s;
    s.path = path;
    s.status = status;
    s.body = std::move(body);
    s.contentType = std::move(type);
    return s;
}

// Turns a failed task into text that can be compared: an UpdateError gives its code, another
// standard exception gives "other: " and its message, and no failure gives "none". A wrong outcome
// thus shows its reason in the test log.
QString code(std::exception_ptr failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const UpdateError &e) {
        return e.code;
    } catch (const std::exception &e) {
        return QStringLiteral("other: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("none");
}

// Looks in the shared temporary folder by name pattern, so folders left there by another run are
// found too. The tests that count folders depend on init having removed them.
QStringList updateFolders()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("quillmor-update*")}, QDir::Dirs | QDir::NoDotAndDotDot);
}

void removeUpdateFolders()
{
    for (const QString &name : updateFolders())
        QDir(QDir(QDir::tempPath()).filePath(name)).removeRecursively();
}

} // namespace

class UpdaterTest : public QObject {
    Q_OBJECT
    std::unique_ptr<qm::standin::Server> server;
    // Holds the installer log and goes away with the test object. The log lies outside the update
    // folders, so init has to remove it separately.
    QTemporaryDir scratch;
    QString installerLog;

    QString origin() const { return server->origin(); }

    // A manifest that passes the rules when 1.3.2 is running. Its digest only has the right form
    // and does not belong to the served installer, so this is for tests of the rules and not for
    // installs. It is built on each call because the address needs the server's origin.
    QJsonObject manifest() const
    {
        return {{"version", "1.4.0"},
                {"url", origin() + kInstaller},
                {"sha256", QString(64, QLatin1Char('a'))},
                {"size", 354},
                {"notes", QJsonObject{{"en", "Fixes"}, {"tr", "Düzeltmeler"}}}};
    }

    // Runs the check the way the app does, in a container of its own, so that no result of an
    // earlier call is reused. The release is returned by value and outlives the container.
    std::optional<DesktopRelease> check()
    {
        qm::state::Container container;
        return qmtest::settled(container, updater::updateProvider).value();
    }

    // For tests that cannot go on without a release. QVERIFY returns without a value and so cannot
    // be used in this method; qFatal ends the whole program instead.
    DesktopRelease offered()
    {
        const auto release = check();
        if (!release)
            qFatal("the stand-in offers no update");
        return *release;
    }

private Q_SLOTS:
    void initTestCase()
    {
        server = std::make_unique<qm::standin::Server>();
        // Port 0 asks for a free port, and a result of 0 means that listening failed.
        QVERIFY(server->listen(0) != 0);
        // Set before the first request, and the next line proves that the app reads it. The
        // install runner started later inherits this variable and the log's path from this
        // process.
        qputenv("QUILLMOR_SERVICE_URL", server->origin().toUtf8());
        QCOMPARE(qm::Env::apiBaseUrl(), server->origin());
        installerLog = scratch.filePath(QStringLiteral("installer.log"));
        qputenv("QUILLMOR_TEST_INSTALLER_LOG", installerLog.toUtf8());
        // The checks compare with this version. Rows of manifestRules that name another running
        // version can only be tried on the parser.
        qm::main::setAppVersion(QStringLiteral("1.3.2"));
    }

    void init()
    {
        // Clears scripts and counted requests, so that a test can expect exact numbers of
        // requests.
        server->reset();
        removeUpdateFolders();
        QFile::remove(installerLog);
    }

    // The result is the difference of the first numbers that differ, not just a sign, and only
    // three numbers count.
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        QTest::newRow("equal") << "1.3.2"
                               << "1.3.2" << 0;
        QTest::newRow("build suffix") << "1.3.2+12"
                                      << "1.3.2" << 0;
        // The fourth number is ignored, so an update that changes nothing else is never offered.
        QTest::newRow("fourth number") << "1.3.2.1"
                                       << "1.3.2" << 0;
        // Numbers are compared as numbers: 10 minus 9 is 1, while as text "10" would sort before
        // "9".
        QTest::newRow("two-digit patch") << "1.3.10"
                                         << "1.3.9" << 1;
        // The suffix plays no part; the 1 comes from 2 minus 1 in the first place. By the same
        // rule a beta counts as equal to the final version with the same numbers.
        QTest::newRow("pre-release") << "2.0.0-beta"
                                     << "1.9.9" << 1;
        // The first numbers are equal and the second give 7 minus 2, which is 5. The last ones, 0
        // and 9, are no longer looked at.
        QTest::newRow("difference of numbers") << "1.7.0"
                                               << "1.2.9" << 5;
        QTest::newRow("older") << "1.2.0"
                               << "1.3.0" << -1;
        // A place that is not there counts as 0, and so does one that is not a number, as the next
        // row shows.
        QTest::newRow("missing numbers") << "1.3"
                                         << "1.3.0" << 0;
        QTest::newRow("not numbers") << "1.x.2"
                                     << "1.0.2" << 0;
        QTest::newRow("signs inside") << "1.3.2-rc+4"
                                      << "1.3.2" << 0;
    }
    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, expected);
        QCOMPARE(updater::compareVersions(a, b), expected);
    }

    // Each row changes one thing in a good manifest or replaces the body, then names the version
    // and size that should come out. An empty version stands for no offer, and the size beside it
    // is then not compared.
    void manifestRules_data()
    {
        QTest::addColumn<QJsonObject>("changes"); // keys put over a good manifest; null removes
        QTest::addColumn<QByteArray>("body");     // sent instead when not empty
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("version"); // "" when nothing is offered
        QTest::addColumn<qint64>("size");

        const QJsonObject none;
        QTest::newRow("good") << none << QByteArray() << 200 << "1.3.2"
                              << "1.4.0" << qint64(354);
        QTest::newRow("equal version") << QJsonObject{{"version", "1.3.2"}} << QByteArray() << 200 << "1.3.2"
                                       << "" << qint64(0);
        QTest::newRow("build of the same") << QJsonObject{{"version", "1.3.2+12"}} << QByteArray() << 200 << "1.3.2"
                                           << "" << qint64(0);
        QTest::newRow("fourth number") << QJsonObject{{"version", "1.3.2.1"}} << QByteArray() << 200 << "1.3.2"
                                       << "" << qint64(0);
        // The row names its own running version, so that the two-digit comparison is seen deciding
        // an offer.
        QTest::newRow("1.3.10 over 1.3.9") << QJsonObject{{"version", "1.3.10"}} << QByteArray() << 200 << "1.3.9"
                                           << "1.3.10" << qint64(354);
        QTest::newRow("beta over 1.9.9") << QJsonObject{{"version", "2.0.0-beta"}} << QByteArray() << 200 << "1.9.9"
                                         << "2.0.0-beta" << qint64(354);
        // A JSON number is taken as text, "2", and counts as 2.0.0, which is above 1.3.2.
        QTest::newRow("number as version") << QJsonObject{{"version", 2}} << QByteArray() << 200 << "1.3.2"
                                           << "2" << qint64(354);
        QTest::newRow("no version") << QJsonObject{{"version", QJsonValue::Null}} << QByteArray() << 200 << "1.3.2"
                                    << "" << qint64(0);
        QTest::newRow("foreign host") << QJsonObject{{"url", "https://elsewhere.example/downloads/desktop/Quillmor-Setup-1.4.0.exe"}}
                                      << QByteArray() << 200 << "1.3.2"
                                      << "" << qint64(0);
        // The test replaces %1 with the server's origin. The host is then right and only the
        // folder is wrong.
        QTest::newRow("outside the folder") << QJsonObject{{"url", QStringLiteral("%1/downloads/Quillmor-Setup-1.4.0.exe")}} << QByteArray()
                                            << 200 << "1.3.2"
                                            << "" << qint64(0);
        QTest::newRow("dot segments out of the folder")
            << QJsonObject{{"url", QStringLiteral("%1/downloads/desktop/../other/setup.exe")}} << QByteArray() << 200 << "1.3.2"
            << "" << qint64(0);
        // The method arg fills only the lowest-numbered marker, which is %1, so %2e and %2E
        // survive as encoded dots and reach the parser unchanged.
        QTest::newRow("encoded dot segments out of the folder")
            << QJsonObject{{"url", QStringLiteral("%1/downloads/desktop/%2e%2E/other/setup.exe")}} << QByteArray() << 200 << "1.3.2"
            << "" << qint64(0);
        // A digest has to have exactly 64 characters; this row and the next stand on either side
        // of that.
        QTest::newRow("63-character digest") << QJsonObject{{"sha256", QString(63, QLatin1Char('a'))}} << QByteArray() << 200 << "1.3.2"
                                             << "" << qint64(0);
        QTest::newRow("65-character digest") << QJsonObject{{"sha256", QString(65, QLatin1Char('a'))}} << QByteArray() << 200 << "1.3.2"
                                             << "" << qint64(0);
        // Capitals are accepted, and the release carries the digest in lower case, which is what
        // the test compares with.
        QTest::newRow("upper-case digest") << QJsonObject{{"sha256", QString(64, QLatin1Char('A'))}} << QByteArray() << 200 << "1.3.2"
                                           << "1.4.0" << qint64(354);
        // A size of the wrong type refuses the whole manifest, whereas an odd number is only
        // adjusted: 12.7 is cut to 12 and a negative one becomes 0, the same as a missing size.
        QTest::newRow("size as text") << QJsonObject{{"size", "354"}} << QByteArray() << 200 << "1.3.2"
                                      << "" << qint64(0);
        QTest::newRow("fractional size") << QJsonObject{{"size", 12.7}} << QByteArray() << 200 << "1.3.2"
                                         << "1.4.0" << qint64(12);
        QTest::newRow("negative size") << QJsonObject{{"size", -1235}} << QByteArray() << 200 << "1.3.2"
                                       << "1.4.0" << qint64(0);
        QTest::newRow("no size") << QJsonObject{{"size", QJsonValue::Null}} << QByteArray() << 200 << "1.3.2"
                                 << "1.4.0" << qint64(0);
        // Notes are not essential, so a wrong type costs the notes and not the offer.
        QTest::newRow("notes not a map") << QJsonObject{{"notes", "text"}} << QByteArray() << 200 << "1.3.2"
                                         << "1.4.0" << qint64(354);
        QTest::newRow("not JSON") << none << QByteArray("<html>maintenance</html>") << 200 << "1.3.2"
                                  << "" << qint64(0);
        QTest::newRow("a list") << none << QByteArray("[]") << 200 << "1.3.2"
                                << "" << qint64(0);
        // The single space makes the body count as given, and trimming then sends zero bytes. An
        // empty body in the table would mean the good manifest.
        QTest::newRow("empty body") << none << QByteArray(" ") << 200 << "1.3.2"
                                    << "" << qint64(0);
        // The manifest sent here is a good one, so it is the status alone that prevents the offer.
        QTest::newRow("server error") << none << QByteArray() << 500 << "1.3.2"
                                      << "" << qint64(0);
    }
    void manifestRules()
    {
        QFETCH(QJsonObject, changes);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, running);
        QFETCH(QString, version);
        QFETCH(qint64, size);

        QJsonObject doc = manifest();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            // Null removes the key, which is how a row asks for a missing field and not for a JSON
            // null.
            if (it.value().isNull())
                doc.remove(it.key());
            else if (it.value().toString().contains(QLatin1String("%1")))
                doc.insert(it.key(), it.value().toString().arg(origin()));
            else
                doc.insert(it.key(), it.value());
        }
        const QByteArray sent = body.isEmpty() ? QJsonDocument(doc).toJson() : body.trimmed();

        // A failing QCOMPARE leaves only this lambda. The failure is recorded, but the test method
        // goes on after the call.
        const auto verify = [&](const std::optional<DesktopRelease> &release) {
            // No release is compared as an empty version, so both outcomes go through the same
            // line.
            QCOMPARE(release ? release->version : QString(), version);
            if (release) {
                QCOMPARE(release->size, size);
                QCOMPARE(release->sha256, doc.value("sha256").toString().toLower());
                QCOMPARE(release->url, doc.value("url").toString());
            }
        };
        // The parser sees only bytes and knows no status, so the error row is tried through the
        // real check alone.
        if (status == 200)
            verify(updater::releaseFromManifest(sent, running));
        // The check takes the app's own version, 1.3.2, so rows for 1.3.9 and 1.9.9 end here.
        if (running != qm::main::appVersion())
            return;

        // The same through the check the app runs.
        server->script(raw(kLatest, status, sent));
        verify(check());
        // A plain request with the running version, none of the REST client's headers.
        const auto requests = server->requests(kLatest);
        // The lookup goes by the path without its query, while the recorded path still holds the
        // query, as the next line shows.
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, kLatest + QStringLiteral("?v=") + running);
        QVERIFY(requests.first().header("authorization").isEmpty());
        QVERIFY(requests.first().header("x-app-version").isEmpty());
    }

    // Dot segments (also encoded ones) are resolved before the folder test; an encoded
    // separator is refused outright.
    void releaseAddresses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved"); // "" when refused
        QTest::newRow("in the folder") << "/downloads/desktop/Quillmor-Setup-1.4.0.exe"
                                       << "/downloads/desktop/Quillmor-Setup-1.4.0.exe";
        QTest::newRow("up and out") << "/downloads/desktop/../other/setup.exe"
                                    << "";
        QTest::newRow("encoded up and out") << "/downloads/desktop/%2e%2e/other/setup.exe"
                                            << "";
        QTest::newRow("half encoded") << "/downloads/desktop/.%2E/other/setup.exe"
                                      << "";
        // Leaving x again ends inside the folder, so the address is accepted, and what comes back
        // is the resolved form and not the one given.
        QTest::newRow("up and back in") << "/downloads/desktop/x/../Quillmor.exe"
                                        << "/downloads/desktop/Quillmor.exe";
        QTest::newRow("single dot") << "/downloads/desktop/./Quillmor.exe"
                                    << "/downloads/desktop/Quillmor.exe";
        // Only segments that are exactly one or two dots are steps; .p is an ordinary name and
        // stays.
        QTest::newRow("a name that starts with a dot") << "/downloads/desktop/x/.p/y.exe"
                                                       << "/downloads/desktop/x/.p/y.exe";
        // Here %2E is decoded to a dot, but .x.exe is a longer name, so nothing is climbed. The
        // segment ..p stays as well.
        QTest::newRow("a name of dots and more") << "/downloads/desktop/..p/%2Ex.exe"
                                                 << "/downloads/desktop/..p/.x.exe";
        // Steps above the root have nothing to remove and are dropped, which leaves an address in
        // the folder.
        QTest::newRow("up from the root") << "/../../downloads/desktop/Quillmor.exe"
                                          << "/downloads/desktop/Quillmor.exe";
        // As written, ..%2Fother is one segment and not a step up, but decoded it would read
        // ../other. That is why an encoded separator is refused and not resolved; the backslash in
        // the next row is treated alike.
        QTest::newRow("encoded slash") << "/downloads/desktop/..%2Fother/setup.exe"
                                       << "";
        QTest::newRow("encoded backslash") << "/downloads/desktop/..%5Cother.exe"
                                           << "";
        // The folder itself is no download: an address has to go on past the folder's closing
        // slash.
        QTest::newRow("the folder without its slash") << "/downloads/desktop"
                                                      << "";
    }
    void releaseAddresses()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        const auto address = updater::downloadAddress(origin() + path);
        // A refused address comes back empty, which matches a row whose resolved path is empty.
        QCOMPARE(address.value_or(QString()), resolved.isEmpty() ? QString() : origin() + resolved);
    }

    // A download longer than the release announced stops, and nothing of it stays behind.
    void tooLargeDownloadsStop_data()
    {
        // Both ways of sending are tried, because without an announced length the excess can be
        // noticed only while the data arrives.
        QTest::addColumn<bool>("streamed"); // without a length, in chunks
        QTest::newRow("announced length") << false;
        QTest::newRow("no length") << true;
    }
    void tooLargeDownloadsStop()
    {
        QFETCH(bool, streamed);
        DesktopRelease release = offered();
        // Far below the 8000 bytes of the plain answer and the 12000 of the streamed one; the
        // first chunk of 4000 is already too much.
        release.size = 100;
        const QByteArray chunk(4000, 'x');
        server->script(streamed ? Script::stream(kInstaller, {chunk, chunk, chunk}, 20)
                                : raw(kInstaller, 200, chunk + chunk, "application/octet-stream"));
        QCOMPARE(code(qmtest::failureOf(updater::installUpdate(release, [](double) {}))), QStringLiteral("download"));
        // The folder is removed here, unlike after a missing file or a cut connection, which
        // failedDownloadsKeepTheFolder covers.
        QCOMPARE(updateFolders(), QStringList());
        QVERIFY(!QFile::exists(installerLog));
    }

    // The installer may move within the download folder, never out of it: a redirect out is
    // refused before anything is fetched there, although that file would match the digest.
    void redirectedDownloads_data()
    {
        QTest::addColumn<bool>("otherOrigin");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("followed");
        QTest::newRow("out of the folder") << false << "/other/setup.exe" << false;
        QTest::newRow("up and out") << false << "/downloads/desktop/../other/setup.exe" << false;
        QTest::newRow("another origin") << true << kInstaller << false;
        QTest::newRow("within the folder") << false << "/downloads/desktop/mirror/setup.exe" << true;
    }
    void redirectedDownloads()
    {
        QFETCH(bool, otherOrigin);
        QFETCH(QString, target);
        QFETCH(bool, followed);
        // A second server on its own port is another origin, even with the same path.
        qm::standin::Server other;
        QVERIFY(other.listen(0) != 0);
        qm::standin::Server &there = otherOrigin ? other : *server;
        const QByteArray body("this is not a program\n");
        DesktopRelease release = offered();
        // The digest fits the file at the target, so a refusal can come only from the redirect
        // rule and not from the checksum.
        release.sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        // With size 0 there is no limit to exceed; a size of 100 stops a longer download in
        // tooLargeDownloadsStop.
        release.size = 0;
        // The path a client would really ask for: /downloads/desktop/../other/setup.exe becomes
        // /downloads/other/setup.exe. Scripting and counting the unresolved form would miss a
        // request that did go out.
        const QString served = QUrl(target).adjusted(QUrl::NormalizePathSegments).path();
        there.script(raw(served, 200, body, "application/octet-stream"));
        Script redirect = raw(kInstaller, 302, QByteArray());
        redirect.headers = {{"location", (there.origin() + target).toUtf8()}};
        server->script(redirect);

        const QString failure = code(qmtest::failureOf(updater::installUpdate(release, [](double) {})));
        // Counted at the target, so a file that was fetched and then thrown away would fail the
        // test too.
        QCOMPARE(there.requests(served).size(), followed ? 1 : 0);
        if (followed) {
            // Fetched whole and checked; it is no program, so it does not start.
            QCOMPARE(failure, QStringLiteral("launch"));
            return;
        }
        QCOMPARE(failure, QStringLiteral("download"));
        QCOMPARE(updateFolders(), QStringList());
        // An installer runs detached and writes its log a little later, so its absence means
        // something only after a pause.
        qmtest::expectNothingFor(200);
        QVERIFY(!QFile::exists(installerLog));
    }

    // The manifest, like the installer, comes from the download folder only.
    void manifestRedirects_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("offered");
        QTest::newRow("out of the folder") << "/other/latest.json" << false;
        QTest::newRow("within the folder") << "/downloads/desktop/mirror/latest.json" << true;
    }
    void manifestRedirects()
    {
        QFETCH(QString, target);
        QFETCH(bool, offered);
        // A good manifest waits at the target in both rows, so only the place it is redirected to
        // decides whether there is an offer.
        server->script(raw(target, 200, QJsonDocument(manifest()).toJson()));
        Script redirect = raw(kLatest, 302, QByteArray());
        redirect.headers = {{"location", (origin() + target).toUtf8()}};
        server->script(redirect);
        QCOMPARE(check().has_value(), offered);
        QCOMPARE(server->requests(target).size(), offered ? 1 : 0);
    }

    void versionIsQueryEncoded()
    {
        // A bare plus in a query may be read as a space, which would change the version, so it is
        // sent as %2B and the space as %20.
        QCOMPARE(updater::manifestUrl(QStringLiteral("1.3.2+11 a")), origin() + kLatest + QStringLiteral("?v=1.3.2%2B11%20a"));
    }

    void servedManifestOffersTheServedInstaller()
    {
        const DesktopRelease release = offered();
        QCOMPARE(release.version, QStringLiteral("1.4.0"));
        QCOMPARE(release.url, origin() + kInstaller);
        QCOMPARE(release.notesFor(QStringLiteral("tr")),
                 QStringLiteral("Yeni asistan komutları, daha hızlı site listesi ve hata düzeltmeleri."));
    }

    // The order is the reader's own language, then English, then Turkish, and an empty text when
    // none of them is there.
    void notesFallBackToEnglishThenTurkish_data()
    {
        QTest::addColumn<QJsonObject>("notes");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("expected");
        QTest::newRow("own language") << QJsonObject{{"en", "E"}, {"tr", "T"}, {"de", "D"}} << "de"
                                      << "D";
        QTest::newRow("English next") << QJsonObject{{"en", "E"}, {"tr", "T"}} << "de"
                                      << "E";
        QTest::newRow("Turkish last") << QJsonObject{{"tr", "T"}} << "en"
                                      << "T";
        QTest::newRow("none") << QJsonObject{} << "en"
                              << "";
    }
    void notesFallBackToEnglishThenTurkish()
    {
        QFETCH(QJsonObject, notes);
        // In this method the name means a language and hides the helper code() that reads
        // failures.
        QFETCH(QString, code);
        QFETCH(QString, expected);
        QJsonObject doc = manifest();
        doc.insert("notes", notes);
        const auto release = updater::releaseFromManifest(QJsonDocument(doc).toJson(), QStringLiteral("1.3.2"));
        QVERIFY(release);
        QCOMPARE(release->notesFor(code), expected);
    }

    // An entry whose address is not accepted stays in the list without a link, so its version,
    // date and notes can still be shown.
    void releaseListKeepsEntriesAndDropsForeignAddresses()
    {
        qm::state::Container container;
        const QList<qm::ReleaseNote> list = qmtest::settled(container, updater::releasesProvider).value();
        QCOMPARE(list.size(), 4);
        QCOMPARE(list.at(0).version, QStringLiteral("1.4.0"));
        QCOMPARE(list.at(0).url, std::optional<QString>(origin() + kInstaller));
        QCOMPARE(list.at(2).version, QStringLiteral("1.3.0"));
        QCOMPARE(list.at(2).date, QStringLiteral("2026-10-01"));
        QCOMPARE(list.at(2).url, std::nullopt);
        QCOMPARE(list.at(2).notes.value(QStringLiteral("en")), QStringLiteral("The local business screen."));
        // A release without notes in a language gives an empty text and does not fail.
        QCOMPARE(list.at(3).notes.value(QStringLiteral("en")), QString());
        const auto requests = server->requests(kReleases);
        QCOMPARE(requests.size(), 1);
        // Unlike the manifest's request, this one carries no version in a query.
        QCOMPARE(requests.first().path, kReleases);
    }

    void releaseListBodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("entries"); // -1: the cell fails
        QTest::newRow("not JSON") << QByteArray("oops") << 200 << -1;
        // The body would be a valid empty list, so the failure comes from the status alone.
        QTest::newRow("server error") << QByteArray("[]") << 503 << -1;
        // Valid JSON that is not a list gives an empty list, while a body that is not JSON makes
        // the cell fail.
        QTest::newRow("an object") << QByteArray("{\"version\":\"1.4.0\"}") << 200 << 0;
        // Of the four elements only the object is kept, and its number 3 becomes the text "3". Odd
        // neighbours do not cost the good entry.
        QTest::newRow("odd elements") << QByteArray("[1, \"x\", {\"version\": 3}, null]") << 200 << 1;
    }
    void releaseListBodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, entries);
        server->script(raw(kReleases, status, body));
        qm::state::Container container;
        if (entries < 0) {
            QVERIFY(qmtest::settled(container, updater::releasesProvider).hasError());
            return;
        }
        const auto list = qmtest::settled(container, updater::releasesProvider).value();
        QCOMPARE(list.size(), entries);
        if (entries == 1)
            QCOMPARE(list.first().version, QStringLiteral("3"));
    }

    // Letters, digits, dots, hyphens, plus signs and underscores stay; each other character in
    // these rows becomes one underscore.
    void installerFileName_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "1.4.0"
                               << "Quillmor-Setup-1.4.0.exe";
        QTest::newRow("kept signs") << "2.0.0-beta+7_x"
                                    << "Quillmor-Setup-2.0.0-beta+7_x.exe";
        // The dots remain, but without slashes the result is a single file name and cannot lead
        // out of the update folder.
        QTest::newRow("path") << "../../bin/sh"
                              << "Quillmor-Setup-.._.._bin_sh.exe";
        // In the C++ text the two backslashes are one character, so the version is 1.4\0 a and two
        // signs are replaced.
        QTest::newRow("backslash and space") << "1.4\\0 a"
                                             << "Quillmor-Setup-1.4_0_a.exe";
        QTest::newRow("non-ASCII") << "1.4.0ü"
                                   << "Quillmor-Setup-1.4.0_.exe";
    }
    void installerFileName()
    {
        QFETCH(QString, version);
        QFETCH(QString, expected);
        QCOMPARE(updater::installerFileName(version), expected);
    }

    void digestMismatchLeavesNoFolderAndStartsNothing()
    {
        DesktopRelease release = offered();
        release.sha256 = QString(64, QLatin1Char('0'));
        // Collects each reported progress, to show that the digest is looked at only after the
        // download is complete.
        QList<double> progress;
        const QString failure = code(qmtest::failureOf(updater::installUpdate(release, [&](double p) { progress << p; })));
        QCOMPARE(failure, QStringLiteral("checksum"));
        QCOMPARE(updateFolders(), QStringList());
        // Has to come before last(), which needs a list that is not empty.
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last(), 1.0);
        // Progress may repeat a value but never goes back.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        qmtest::expectNothingFor(200);
        QVERIFY(!QFile::exists(installerLog));
    }

    void failedDownloadsKeepTheFolder_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("cutAfter");
        QTest::newRow("not found") << 404 << -1;
        QTest::newRow("connection cut") << 0 << 100;
    }
    // When the answer is an error or breaks off, the folder stays with the file in it. The tests
    // for a wrong digest and for a download that is too large expect it to be gone.
    void failedDownloadsKeepTheFolder()
    {
        QFETCH(int, status);
        QFETCH(int, cutAfter);
        const DesktopRelease release = offered();
        Script s = raw(kInstaller, status, "{}");
        s.cutAfter = cutAfter;
        server->script(s);
        QCOMPARE(code(qmtest::failureOf(updater::installUpdate(release, [](double) {}))), QStringLiteral("download"));
        const QStringList folders = updateFolders();
        QCOMPARE(folders.size(), 1);
        // The file is there even after a 404, whatever it holds by then, so finding it says
        // nothing about a finished download.
        QVERIFY(QFile::exists(QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/Quillmor-Setup-1.4.0.exe"))));
        QVERIFY(!QFile::exists(installerLog));
    }

    void installerThatCannotStartKeepsTheFolder()
    {
        // A file with the right digest that is no program.
        const QByteArray body("this is not a program\n");
        DesktopRelease release = offered();
        release.sha256 = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
        release.size = 0;
        server->script(raw(kInstaller, 200, body, "application/octet-stream"));
        // The code "launch" shows that the file got past the digest check and failed only when it
        // was started.
        QCOMPARE(code(qmtest::failureOf(updater::installUpdate(release, [](double) {}))), QStringLiteral("launch"));
        const QStringList folders = updateFolders();
        QCOMPARE(folders.size(), 1);
        const QString file = QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/Quillmor-Setup-1.4.0.exe"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The checked file is still there byte for byte after the failed start.
        QCOMPARE(f.readAll(), body);
    }

    // The install ends the program that runs it, so it cannot happen in the test's own process. A
    // separate runner does it against this server, and its output and exit code tell how it went.
    void happyInstallStartsTheInstallerAndEndsTheProgram()
    {
        QProcess runner;
        // Error output joins the printed lines, so the message of a failed run shows both.
        runner.setProcessChannelMode(QProcess::MergedChannels);
        runner.start(QStringLiteral(QM_INSTALL_RUNNER), {});
        // The stand-in answers on this thread's event loop, so it must keep running.
        QVERIFY(qmtest::spinUntil([&] { return runner.state() == QProcess::NotRunning; }, 20000));
        QCOMPARE(runner.state(), QProcess::NotRunning);
        const QString out = QString::fromUtf8(runner.readAll());
        // The runner ends with 3 when nothing is offered and with 4 when the install fails, so 0
        // means that the install itself ended it.
        QVERIFY2(runner.exitStatus() == QProcess::NormalExit && runner.exitCode() == 0, qPrintable(out));

        // Tray first, then close prevention off, then the window.
        const QStringList calls = out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^(tray|window) ")));
        // The runner prints one line for each channel call. The exact list fixes the order and
        // also rules out further tray or window calls.
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("tray destroy"), QStringLiteral("window setPreventClose {\"value\":false}"),
                              QStringLiteral("window destroy")}));

        // The installer ran detached with exactly the four arguments.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(installerLog), 5000);
        // Gives an empty text while the log cannot be opened, so the comparison below can simply
        // try again.
        const auto logged = [this] {
            QFile log(installerLog);
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        // Waited for separately, because the log may exist before all of its lines are written.
        // Each argument stands on its own line.
        QTRY_COMPARE_WITH_TIMEOUT(logged(), QStringLiteral("/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n"), 5000);
        const QStringList folders = updateFolders();
        // After a successful start the folder has to stay, since the detached installer was
        // started from it.
        QCOMPARE(folders.size(), 1);
        const QFileInfo installer(QDir(QDir::tempPath()).filePath(folders.first() + QStringLiteral("/Quillmor-Setup-1.4.0.exe")));
        QVERIFY(installer.isExecutable());
    }
};

QM_TEST_GUILESS_MAIN(UpdaterTest)
#include "updater_test.moc"
