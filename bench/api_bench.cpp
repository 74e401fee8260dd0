// 1,000 concurrent GETs of a 200-site list through Api, against the same requests made with
// a bare QNetworkAccessManager in the same run, both against the stand-in service running as
// its own process, every reply distinct. Prints the medians of several interleaved rounds and their ratio: the
// wall time of a round and the client's CPU time per request (this process's, the stand-in
// works in its own).
#include "bench_wait.h"
#include "core/api/api_client.h"
#include "core/api/client.h"
#include "core/app_version.h"
#include "core/auth/session.h"
#include "core/auth/store.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/i18n.h"
#include "core/state/app_container.h"
#include "core/state/retry_policy.h"
#include "distinct_replies.h"
#include <engine/engine.h>
#include <engine/messenger.h>
#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <sys/prctl.h>
#include <vector>

namespace {

constexpr int kRequests = 1000;
constexpr int kRounds = 5;
constexpr int kSites = 200;

// CPU time of this process (all its threads), in microseconds.
qint64 cpuUs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

struct Round {
    qint64 wallMs = 0;
    qint64 cpuUs = 0;
};

struct Tally {
    int done = 0;
    int failed = 0;
    qsizetype sites = 0;
};

// The baseline: the same requests and headers, the body decoded, nothing else.
Round bareRound(QNetworkAccessManager &nam, const QString &origin, const QString &token)
{
    QNetworkRequest request(QUrl(origin + QStringLiteral("/api/mobile/v1/sites")));
    request.setRawHeader("accept", "application/json");
    request.setRawHeader("accept-language", qm::I18n::current().toUtf8());
    request.setRawHeader("x-app-version", qm::main::appVersion().toUtf8());
    request.setRawHeader("authorization", "Bearer " + token.toUtf8());
    Tally tally;
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = cpuUs();
    for (int i = 0; i < kRequests; ++i) {
        QNetworkReply *reply = nam.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, &tally] {
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            const qsizetype n = doc.object().value(QStringLiteral("data")).toArray().size();
            tally.sites += n;
            tally.failed += n != kSites;
            ++tally.done;
            reply->deleteLater();
        });
    }
    bench::waitUntil([&] { return tally.done == kRequests; }, 120000, "every bare request to be answered");
    const Round r{clock.elapsed(), cpuUs() - cpu};
    if (tally.failed) {
        std::fprintf(stderr, "bare: %d of %d answered without %d sites\n", tally.failed, kRequests, kSites);
        bench::fail("a round with failed requests");
    }
    return r;
}

QCoro::Task<> oneThroughApi(Tally *tally)
{
    try {
        const auto sites = co_await qm::Api::getList(QStringLiteral("sites"));
        tally->sites += sites.size();
        tally->failed += sites.size() != kSites;
    } catch (const std::exception &e) {
        ++tally->failed;
        std::fprintf(stderr, "api: %s\n", e.what());
    }
    ++tally->done;
}

Round apiRound()
{
    Tally tally;
    std::vector<QCoro::Task<>> calls;
    calls.reserve(kRequests);
    QElapsedTimer clock;
    clock.start();
    const qint64 cpu = cpuUs();
    for (int i = 0; i < kRequests; ++i)
        calls.push_back(oneThroughApi(&tally));
    bench::waitUntil([&] { return tally.done == kRequests; }, 120000, "every request through Api to be answered");
    const Round r{clock.elapsed(), cpuUs() - cpu};
    if (tally.failed) {
        std::fprintf(stderr, "api: %d of %d failed\n", tally.failed, kRequests);
        bench::fail("a round with failed requests");
    }
    return r;
}

qint64 median(std::vector<qint64> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

QCoro::Task<> signIn(bool *ok, bool *finished)
{
    try {
        co_await qm::session::signIn(QStringLiteral("bench@quillmor.example"), QStringLiteral("bench-pass-2026"));
        *ok = true;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "sign-in failed: %s\n", e.what());
    }
    *finished = true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The stand-in as its own process, so that its work does not share this thread.
    QProcess standin;
    standin.setProgram(QStringLiteral(QM_STANDIN_PROGRAM));
    standin.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--quiet")});
    standin.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It ends with this program, also when a failed wait ends it on the spot.
    standin.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    standin.start();
    QString origin;
    bench::waitUntil(
        [&] {
            const auto m = QRegularExpression(QStringLiteral("listening on (\\S+)")).match(QString::fromUtf8(standin.peek(4096)));
            if (m.hasMatch())
                origin = m.captured(1);
            return !origin.isEmpty() || standin.state() == QProcess::NotRunning;
        },
        10000, "the stand-in to listen");
    if (origin.isEmpty())
        bench::fail("the stand-in did not start");
    qputenv("QUILLMOR_SERVICE_URL", origin.toUtf8());
    bench::distinctAnswers(origin, QStringLiteral("sites"));

    // Secure storage answers from memory: the session is written there on sign-in.
    engine::Engine engine{engine::EngineProject{}};
    qm::EngineContext::set(&engine);
    engine.messenger()->setHandler(QStringLiteral("quillmor/secure_storage"), engine::Side::Platform,
                                   [](const QString &, const QVariant &) -> QCoro::Task<QVariant> { co_return QVariant(); });
    qm::main::setAppVersion(QStringLiteral(QUILLMOR_VERSION));
    // The client the program's start-up makes, for the service's address and the session.
    qm::ApiClient client({.origin = qm::Env::apiBaseUrl(), .session = &qm::AuthStore::instance()});
    qm::Api::use(&client);
    qm::providers::appContainer = std::make_unique<qm::state::Container>(&qm::providers::retryPolicy);

    bool signedIn = false, finished = false;
    auto login = signIn(&signedIn, &finished);
    bench::waitUntil([&] { return finished; }, 10000, "the sign-in");
    if (!signedIn)
        bench::fail("the sign-in failed");
    const QString token = *qm::AuthStore::instance().value().token;

    QNetworkAccessManager bare;
    bareRound(bare, origin, token); // warm-up: connections, caches
    apiRound();

    std::vector<qint64> bareWall, apiWall, bareCpu, apiCpu;
    const auto keep = [](std::vector<qint64> &wall, std::vector<qint64> &cpu, Round r) {
        wall.push_back(r.wallMs);
        cpu.push_back(r.cpuUs);
    };
    for (int round = 0; round < kRounds; ++round) {
        // Interleaved, alternating which goes first.
        if (round % 2 == 0) {
            keep(bareWall, bareCpu, bareRound(bare, origin, token));
            keep(apiWall, apiCpu, apiRound());
        } else {
            keep(apiWall, apiCpu, apiRound());
            keep(bareWall, bareCpu, bareRound(bare, origin, token));
        }
    }
    const qint64 b = median(bareWall), a = median(apiWall);
    const double bc = median(bareCpu) / double(kRequests), ac = median(apiCpu) / double(kRequests);
    std::printf("rest: %d concurrent GET \"sites\" (%d sites each), median of %d rounds\n", kRequests, kSites, kRounds);
    std::printf("rest: wall time of a round      Api::getList %6lld ms, bare QNetworkAccessManager %6lld ms, ratio %.2f (aim <= 1.2)\n",
                static_cast<long long>(a), static_cast<long long>(b), b > 0 ? double(a) / double(b) : 0.0);
    std::printf("rest: client CPU per request    Api::getList %6.1f us, bare QNetworkAccessManager %6.1f us, ratio %.2f\n", ac, bc,
                bc > 0 ? ac / bc : 0.0);

    standin.terminate();
    standin.waitForFinished(3000);
    return 0;
}
