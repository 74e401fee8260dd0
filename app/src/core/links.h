#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <stdexcept>

class QWidget;

namespace qm {

namespace links {

// What screens need of the router, which fills it in (screens reach it through
// `screens::open` and its siblings): `go` replaces the location, `push` opens a page over
// the current one (on the context's stack) and completes with the value the page is closed
// with, `replace` closes the context's top page and opens the path in its place, `pop`
// closes it (false when nothing could close) and `location` is where the context's router
// stands.
struct Navigator {
    std::function<void(const QString &path)> go = {};
    std::function<QCoro::Task<QVariant>(QWidget *context, const QString &path)> push = {};
    std::function<void(QWidget *context, const QString &path)> replace = {};
    std::function<bool(QWidget *context)> pop = {};
    std::function<QString(const QWidget *context)> location = {};
};
void setNavigator(Navigator navigator);
const Navigator &navigator();

// The in-app path of a link: a path, a "quillmor://" link, or an http(s) link to the
// service or dashboard host (exactly; a port makes it foreign). None otherwise.
std::optional<QString> toPath(const QString &link);
// The route a link opens, by the route table; none when no row matches.
std::optional<QString> resolveRoute(const std::optional<QString> &link);
// "/", "/sites", "/todo", "/notifications" and "/more": opened by replacing the location.
bool isTabRoot(const QString &path);

// The dashboard page of a path: "https://" + dashboard host + path.
QString webUrl(const QString &path);

// A text that is not a URI at all.
struct UrlFormatError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// Opens an http(s) page, in an in-app view when the platform offers one, else with the
// browser. Any other scheme is refused and logged. Fails with UrlFormatError when the
// text is no URI.
QCoro::Task<> openWeb(QString url);
// Opens an http(s), mailto or tel address with the system's handler; other schemes are
// refused and logged. Never fails.
QCoro::Task<> openExternal(QString url);
// True when openExternal would hand the address to the system: a control that opens it is
// offered only then.
bool opensExternally(const QString &url);

} // namespace links

// Paths of the site pages.
class Routes {
public:
    Routes() = delete;
    static QString site(const QString &siteId);
    static QString issue(const QString &siteId, const QString &issueCode);
    static QString keywords(const QString &siteId);
    static QString keyword(const QString &siteId, const QString &keywordId);
    static QString traffic(const QString &siteId);
    static QString content(const QString &siteId);
    static QString contentItem(const QString &siteId, const QString &itemId);
    static QString monitors(const QString &siteId);
    static QString geo(const QString &siteId);
    static QString local(const QString &siteId);
    static QString backlinks(const QString &siteId);
    static QString competitors(const QString &siteId, const QString &domain);
    static QString fix(const QString &siteId, const QString &issueCode);

    // Percent-encoding as a URI component: all but letters, digits and -_.!~*'().
    static QString encodeComponent(const QString &text);
    // Encoding as a URL query component: a blank becomes "+".
    static QString encodeQueryComponent(const QString &text);
};

class OpenRoute {
public:
    OpenRoute() = delete;
    // A tab root replaces the location (and gives a null value); any other path is pushed
    // and gives the value its page is closed with.
    static QCoro::Task<QVariant> openRoute(QWidget *context, QString path);
};

} // namespace qm
