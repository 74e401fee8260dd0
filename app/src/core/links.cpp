/*
 * Turns links into in-app routes and hands outside addresses to the platform. An incoming link is
 * first cut down to a path by toPath, which drops query and fragment, and resolveRoute then maps
 * that path through a fixed table. Outgoing addresses go the other way: they are parsed strictly,
 * checked by scheme and host, and only then sent over a method channel. The Routes builders
 * produce the paths the app itself navigates to, encoding the parts that are free text.
 */
#include "core/links.h"
#include "core/engine_context.h"
#include "core/env.h"
#include "core/logging.h"
#include <engine/method_channel.h>
#include <QDebug>
#include <QRegularExpression>
#include <QUrl>
#include <exception>

namespace qm {

namespace links {

namespace {

// The match is handed to the function so that a route can reuse captured parts such as the site
// id.
struct RouteRow {
    QRegularExpression expression;
    std::function<QString(const QRegularExpressionMatch &)> route;
};

// Tried in order; the first expression that matches the whole path wins. Case-sensitive.
const QList<RouteRow> &routeTable()
{
    // Built on the first call and kept, so the expressions are not set up again for each link.
    static const QList<RouteRow> rows = [] {
        // At least eight hex digits or hyphens. A word such as "new" is no id, so "/sites/new"
        // matches no row.
        const QString id = QStringLiteral("([0-9a-fA-F-]{8,})");
        const QString section = QStringLiteral("(keywords|traffic|content|monitors|geo|local)");
        // For rows whose route does not depend on the match. The text is copied into the closure,
        // which outlives this block.
        const auto fixed = [](const char *route) {
            return [r = QString::fromLatin1(route)](const QRegularExpressionMatch &) { return r; };
        };
        // Anchoring makes the pattern cover the whole path. Without it the last row, "/?", could
        // match the empty text in any path and send unknown links to the start page.
        const auto row = [](const QString &pattern, std::function<QString(const QRegularExpressionMatch &)> route) {
            return RouteRow{QRegularExpression(QRegularExpression::anchoredPattern(pattern)), std::move(route)};
        };
        return QList<RouteRow>{
            row(QStringLiteral("/sites/") + id + QStringLiteral("/?"),
                [](const QRegularExpressionMatch &m) { return Routes::site(m.captured(1)); }),
            row(QStringLiteral("/sites/") + id + QStringLiteral("/") + section + QStringLiteral("/?"),
                [](const QRegularExpressionMatch &m) {
                    return QStringLiteral("/sites/") + m.captured(1) + QLatin1Char('/') + m.captured(2);
                }),
            row(QStringLiteral("/sites/") + id + QStringLiteral("/issues/?"),
                [](const QRegularExpressionMatch &m) { return Routes::site(m.captured(1)); }),
            row(QStringLiteral("/sites/?"), fixed("/sites")),
            row(QStringLiteral("/content/") + id + QStringLiteral("/?"), fixed("/todo")),
            row(QStringLiteral("/content/?"), fixed("/todo")),
            row(QStringLiteral("/todo/?"), fixed("/todo")),
            row(QStringLiteral("/workspaces(/.*)?"), fixed("/todo")),
            row(QStringLiteral("/notifications/?"), fixed("/notifications")),
            row(QStringLiteral("/leads/?"), fixed("/leads")),
            row(QStringLiteral("/reports/?"), fixed("/reports")),
            row(QStringLiteral("/social/?"), fixed("/social")),
            row(QStringLiteral("/billing(/.*)?"), fixed("/billing")),
            row(QStringLiteral("/settings/?"), fixed("/settings")),
            row(QStringLiteral("/monitors/?"), fixed("/sites")),
            row(QStringLiteral("/keywords/?"), fixed("/sites")),
            row(QStringLiteral("/audit/?"), fixed("/sites")),
            row(QStringLiteral("/?"), fixed("/")),
        };
    }();
    return rows;
}

QString beforeQueryOrFragment(const QString &text)
{
    // Cuts at whichever sign comes first: "/sites?tab=1#top" gives "/sites".
    const qsizetype cut = text.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    return cut < 0 ? text : text.left(cut);
}

bool isAcceptedHost(const QString &host)
{
    // The text compared is everything between "//" and the next "/", "?" or "#", so user info
    // before the host makes it foreign, just as a port does.
    const QString h = host.toLower();
    return h == Env::serviceHost().toLower() || h == Env::dashboardHost().toLower();
}

// Url and mode are taken by value because the coroutine's frame must own them across the wait; the
// channel lives in the same frame until the answer is there. A failed call throws into the caller,
// which decides what follows.
QCoro::Task<QVariant> launch(QString url, QString mode)
{
    engine::MethodChannel channel(QStringLiteral("quillmor/url_launcher"), EngineContext::messenger());
    QVariantMap arguments;
    arguments.insert(QStringLiteral("url"), url);
    arguments.insert(QStringLiteral("mode"), mode);
    co_return co_await channel.invoke(QStringLiteral("launch"), arguments);
}

// Texts reaching these calls come from the service, the remote configuration and the
// assistant's answers, so only the named schemes are ever handed to the system.
bool allowed(const QUrl &url, std::initializer_list<const char *> schemes)
{
    const QString scheme = url.scheme().toLower();
    for (const char *s : schemes) {
        if (scheme == QLatin1String(s)) {
            // Web addresses also need a host, so "https:/x" is refused. A mailto or tel address
            // has none by nature and passes on its scheme alone.
            const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
            return !web || !url.host().isEmpty();
        }
    }
    return false;
}

void logRefused(const QUrl &url)
{
    // Only the scheme is written, which keeps the address itself out of the log.
    logging::warning(lcLinks()) << QStringLiteral("[links] refused a link of the scheme \"%1\"").arg(url.scheme());
}

} // namespace

std::optional<QString> toPath(const QString &link)
{
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Taken as it stands apart from the cut. Doubled slashes stay, so "//sites" later matches no
    // row.
    if (text.startsWith(QLatin1Char('/')))
        return beforeQueryOrFragment(text);

    static const QRegularExpression appLink(QRegularExpression::anchoredPattern(QStringLiteral("quillmor:///?(.*)")),
                                            QRegularExpression::CaseInsensitiveOption);
    if (const auto m = appLink.match(text); m.hasMatch()) {
        QString path = QLatin1Char('/') + beforeQueryOrFragment(m.captured(1));
        static const QRegularExpression slashes(QStringLiteral("/{2,}"));
        path.replace(slashes, QStringLiteral("/"));
        return path;
    }

    // Open at the end on purpose of the cut: the second group stops before "?" or "#", and what
    // follows is ignored.
    static const QRegularExpression webLink(QStringLiteral("^https?://([^/?#]+)(/[^?#]*)?"), QRegularExpression::CaseInsensitiveOption);
    if (const auto m = webLink.match(text); m.hasMatch() && isAcceptedHost(m.captured(1))) {
        const QString path = m.captured(2);
        // A link to the bare host has no path group and opens the start page.
        return path.isEmpty() ? QStringLiteral("/") : path;
    }
    return std::nullopt;
}

std::optional<QString> resolveRoute(const std::optional<QString> &link)
{
    if (!link)
        return std::nullopt;
    const auto path = toPath(*link);
    if (!path)
        return std::nullopt;
    for (const RouteRow &row : routeTable()) {
        if (const auto m = row.expression.match(*path); m.hasMatch())
            return row.route(m);
    }
    return std::nullopt;
}

bool isTabRoot(const QString &path)
{
    // Compared exactly, so "/sites/" with a trailing slash is not a tab root.
    return path == QLatin1String("/") || path == QLatin1String("/sites") || path == QLatin1String("/todo")
        || path == QLatin1String("/notifications") || path == QLatin1String("/more");
}

QString webUrl(const QString &path)
{
    const QString slash = path.startsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/");
    return QStringLiteral("https://") + Env::dashboardHost() + slash + path;
}

QCoro::Task<> openWeb(QString text)
{
    // Strict parsing rejects malformed text instead of repairing it. An empty text is invalid too.
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        throw UrlFormatError("not a URI: " + url.errorString().toStdString());
    if (!allowed(url, {"http", "https"})) {
        logRefused(url);
        co_return;
    }
    const QString address = url.toString(QUrl::FullyEncoded);
    // The failure is carried out of the handler in a flag because C++ does not allow co_await
    // inside a catch block.
    bool inAppFailed = false;
    try {
        co_await launch(address, QStringLiteral("inApp"));
    } catch (const std::exception &) {
        inAppFailed = true; // no in-app view here: the browser then
    }
    // Any answer that arrives without an exception ends the attempt, whatever its value.
    if (!inAppFailed)
        co_return;
    // If the browser fails as well, the failure is dropped; the only error this function throws
    // itself is the one for a text that is no URI.
    try {
        co_await launch(address, QStringLiteral("external"));
    } catch (const std::exception &) {
    }
}

bool opensExternally(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // openExternal asks this same function, so what a control offers and what is opened follow one
    // rule.
    return url.isValid() && allowed(url, {"http", "https", "mailto", "tel"});
}

QCoro::Task<> openExternal(QString text)
{
    const QUrl url(text, QUrl::StrictMode);
    // Text that cannot be parsed ends silently; the log line below is for valid addresses with a
    // refused scheme or a missing web host.
    if (!url.isValid())
        co_return;
    if (!opensExternally(text)) {
        logRefused(url);
        co_return;
    }
    try {
        co_await launch(url.toString(QUrl::FullyEncoded), QStringLiteral("external"));
    } catch (const std::exception &) {
    }
}

} // namespace links

QString Routes::encodeComponent(const QString &text)
{
    // The listed signs stay as they are, but "/" is encoded: "a/b c" gives "a%2Fb%20c", which
    // remains one path segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

// For example, "a+b c" first becomes "a%2Bb%20c" and then "a%2Bb+c".
QString Routes::encodeQueryComponent(const QString &text)
{
    // A literal "+" is encoded, so turning every encoded blank into "+" stays reversible.
    return QString::fromLatin1(QUrl::toPercentEncoding(text)).replace(QStringLiteral("%20"), QStringLiteral("+"));
}

// Ids go into these paths unencoded, here and in the builders below; only issue codes and the
// competitor domain are encoded.
QString Routes::site(const QString &siteId) { return QStringLiteral("/sites/") + siteId; }
QString Routes::issue(const QString &siteId, const QString &issueCode)
{
    return site(siteId) + QStringLiteral("/issues/") + encodeComponent(issueCode);
}
QString Routes::keywords(const QString &siteId) { return site(siteId) + QStringLiteral("/keywords"); }
QString Routes::keyword(const QString &siteId, const QString &keywordId) { return keywords(siteId) + QLatin1Char('/') + keywordId; }
QString Routes::traffic(const QString &siteId) { return site(siteId) + QStringLiteral("/traffic"); }
QString Routes::content(const QString &siteId) { return site(siteId) + QStringLiteral("/content"); }
QString Routes::contentItem(const QString &siteId, const QString &itemId) { return content(siteId) + QLatin1Char('/') + itemId; }
QString Routes::monitors(const QString &siteId) { return site(siteId) + QStringLiteral("/monitors"); }
QString Routes::geo(const QString &siteId) { return site(siteId) + QStringLiteral("/geo"); }
QString Routes::local(const QString &siteId) { return site(siteId) + QStringLiteral("/local"); }
QString Routes::backlinks(const QString &siteId) { return site(siteId) + QStringLiteral("/backlinks"); }
QString Routes::competitors(const QString &siteId, const QString &domain)
{
    return site(siteId) + QStringLiteral("/competitors?domain=") + encodeQueryComponent(domain);
}
QString Routes::fix(const QString &siteId, const QString &issueCode)
{
    return QStringLiteral("/fix/") + siteId + QLatin1Char('/') + encodeComponent(issueCode);
}

} // namespace qm
