/*
 * Works out the service's base address once per process: an environment override that
 * acceptedOverride lets through, otherwise the built-in host over https. A refused override is
 * logged and the built-in host used.
 */
#include "core/env.h"
#include "core/logging.h"
#include <QDebug>
#include <QHostAddress>
#include <QUrl>

namespace qm {

namespace {
QString withoutTrailingSlashes(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}
} // namespace

QString Env::serviceHost() { return QStringLiteral(QUILLMOR_SERVICE_HOST); }
QString Env::dashboardHost() { return QStringLiteral(QUILLMOR_DASHBOARD_HOST); }

QString Env::acceptedOverride(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // The API path is appended to the text, so a query or fragment would swallow it.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return withoutTrailingSlashes(text.trimmed());
    if (scheme == QLatin1String("http")) {
        const QString host = url.host();
        const QHostAddress address(host);
        const bool loopback =
            host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || (!address.isNull() && address.isLoopback());
        if (loopback)
            return withoutTrailingSlashes(text.trimmed());
    }
    return {};
}

const QString &Env::apiBaseUrl()
{
    // Evaluated on the first call only, so a later change of the variable has no effect; the
    // returned reference stays valid for callers to keep.
    static const QString base = [] {
        const QString override = qEnvironmentVariable("QUILLMOR_SERVICE_URL");
        if (!override.isEmpty()) {
            const QString accepted = acceptedOverride(override);
            if (!accepted.isEmpty())
                return accepted;
            logging::warning(lcEnv()) << "[env] QUILLMOR_SERVICE_URL ignored: only https, or http to a loopback address";
        }
        return withoutTrailingSlashes(QStringLiteral("https://") + serviceHost());
    }();
    return base;
}

} // namespace qm
