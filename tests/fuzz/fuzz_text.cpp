// Texts from the service, the assistant and other programs: Markdown, links and routes,
// ids in request paths and git's diff output.
#include "fuzz_targets.h"
#include "app/route_table.h"
#include "app/routes.h"
#include "core/api/path_segment.h"
#include "core/env.h"
#include "core/links.h"
#include "desktop/project_fix.h"
#include "ui/markdown/markdown_parser.h"
#include <QRegularExpression>
#include <QUrl>

namespace qmfuzz {

namespace {

QString textOf(QByteArrayView data) { return QString::fromUtf8(data); }

void requireWebDestination(const QString &target, const char *name)
{
    const QString d = qm::ui::markdown::linkDestination(target);
    if (d.isEmpty())
        return;
    require(d.startsWith(QLatin1String("http://")) || d.startsWith(QLatin1String("https://")), name,
            QStringLiteral("a link to \"%1\"").arg(d));
    if (target.startsWith(QLatin1Char('/')))
        require(QUrl(d).host() == qm::Env::dashboardHost(), name, QStringLiteral("a dashboard link to another host: %1").arg(d));
}

const qm::router::RouteTable &appTable()
{
    static const qm::router::RouteTable table(qm::router::appRoutes());
    return table;
}

// A route reached from outside opens a page, and any id it carries is the link table's
// kind (hexadecimal), so it cannot steer a request path.
void requireOpens(const QString &route, const QString &link)
{
    const qm::router::MatchChain chain = appTable().match(route);
    require(!chain.isEmpty(), "links", QStringLiteral("\"%1\" resolves to \"%2\", which opens no page").arg(link, route));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F-]{8,}$"));
    for (const qm::router::RouteMatch &page : chain.pages)
        for (auto it = page.params.cbegin(); it != page.params.cend(); ++it)
            require(hex.match(it.value()).hasMatch(), "links", QStringLiteral("\"%1\" gives the parameter %2 = \"%3\"").arg(link, it.key(), it.value()));
}

} // namespace

void markdown(QByteArrayView data)
{
    const QString text = textOf(data);
    for (const auto &block : qm::ui::markdown::parse(text)) {
        require(block.kind != qm::ui::markdown::BlockKind::heading || (block.level >= 1 && block.level <= 6), "markdown",
                QStringLiteral("heading level %1").arg(block.level));
        for (const auto &span : block.spans)
            if (span.kind == qm::ui::markdown::SpanKind::link)
                requireWebDestination(span.target, "markdown");
    }
    for (const auto &span : qm::ui::markdown::inlineSpans(text))
        if (span.kind == qm::ui::markdown::SpanKind::link)
            requireWebDestination(span.target, "markdown");
    requireWebDestination(text, "markdown");
}

void links(QByteArrayView data)
{
    const QString link = textOf(data);
    if (const auto path = qm::links::toPath(link))
        require(path->startsWith(QLatin1Char('/')), "links", QStringLiteral("the path \"%1\"").arg(*path));
    if (const auto route = qm::links::resolveRoute(link))
        requireOpens(*route, link);
    if (const auto target = qm::router::linkTarget(link))
        requireOpens(*target, link);
    touch(qm::links::isTabRoot(link));
}

void pathSegment(QByteArrayView data)
{
    const QString id = textOf(data);
    const QString segment = qm::api::pathSegment(id);
    const bool usable = !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
    require(segment.isEmpty() == !usable, "path_segment", QStringLiteral("\"%1\" gives \"%2\"").arg(id, segment));
    const QString path = QStringLiteral("sites/") + segment + QStringLiteral("/crawl");
    require(qm::api::hasBadSegment(path) == !usable, "path_segment", QStringLiteral("the path \"%1\"").arg(path));
    if (!usable)
        return;
    require(!segment.contains(QLatin1Char('/')) && !segment.contains(QLatin1Char('?')) && !segment.contains(QLatin1Char('#')),
            "path_segment", QStringLiteral("\"%1\" is more than one segment").arg(segment));
    require(QUrl::fromPercentEncoding(segment.toLatin1()) == id, "path_segment", QStringLiteral("\"%1\" does not decode back").arg(segment));
    // What goes on the wire: the URL layer keeps the one segment, and none of the segments
    // is a dot segment once decoded. (Not QUrl::NormalizePathSegments: Qt 6.4 also drops
    // "." followed by a non-ASCII character, such as ".ç".)
    const QUrl url(QStringLiteral("http://127.0.0.1/api/mobile/v1/") + path);
    require(url.isValid(), "path_segment", QStringLiteral("an invalid address for \"%1\"").arg(id));
    const QString wire = url.path(QUrl::FullyEncoded);
    const QStringList segments = wire.split(QLatin1Char('/'));
    require(segments.size() == 7, "path_segment", QStringLiteral("\"%1\" has other segments").arg(wire));
    for (const QString &s : segments) {
        const QString decoded = QUrl::fromPercentEncoding(s.toLatin1());
        require(decoded != QLatin1String(".") && decoded != QLatin1String(".."), "path_segment",
                QStringLiteral("\"%1\" holds a dot segment").arg(wire));
    }
    require(QUrl::fromPercentEncoding(segments.at(5).toLatin1()) == id, "path_segment",
            QStringLiteral("\"%1\" does not carry \"%2\"").arg(wire, id));
}

void gitDiff(QByteArrayView data)
{
    const QString text = textOf(data);
    const qsizetype inputLines = text.count(QLatin1Char('\n')) + 1;
    qsizetype kept = 0;
    for (const qm::FileDiff &file : qm::project_fix::parseDiff(text)) {
        kept += 1 + file.lines.size();
        require(file.added() + file.removed() <= file.lines.size(), "git_diff", QStringLiteral("more changes than lines"));
        for (const QString &line : file.lines)
            require(!line.isEmpty() && !line.contains(QLatin1Char('\n')), "git_diff", QStringLiteral("a kept line is empty or split"));
    }
    require(kept <= inputLines, "git_diff", QStringLiteral("more lines out than in"));
}

} // namespace qmfuzz
