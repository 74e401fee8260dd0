// Texts from the service, the assistant and other programs: Markdown, links and routes,
// ids in request paths and git's diff output.
#include "app/route_table.h"
#include "app/routes.h"
#include "core/api/path_segment.h"
#include "core/env.h"
#include "core/links.h"
#include "deep_links_plugin.h"
#include "desktop/project_fix.h"
#include "fuzz_targets.h"
#include "ui/markdown/markdown_parser.h"
#include <QIODevice>
#include <QRegularExpression>
#include <QUrl>

namespace qmfuzz {

namespace {

// Bytes that are not valid UTF-8 become replacement characters, so checks that use this text
// compare with the decoded form, not the raw input.
QString textOf(QByteArrayView data) { return QString::fromUtf8(data); }

// An empty destination means the target gives no link, and that passes. Anything else has to be an
// http or https address, and a target with a leading slash has to stay on the dashboard's host.
// That includes "//other/page", which a URL parser on its own would read as a host named "other".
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
    // Built on the first call and shared by later ones, so that an input costs only the match.
    static const qm::router::RouteTable table(qm::router::appRoutes());
    return table;
}

// A route reached from outside opens a page, and any id it carries is the link table's
// kind (hexadecimal), so it cannot steer a request path.
void requireOpens(const QString &route, const QString &link)
{
    // The parameters of each page in the chain are checked, not just those of the last page. An id
    // such as "0123abcd" passes; ".." or a value with a slash does not. A failure is reported
    // under "links" even when deepLinkLines() led here.
    const qm::router::MatchChain chain = appTable().match(route);
    require(!chain.isEmpty(), "links", QStringLiteral("\"%1\" resolves to \"%2\", which opens no page").arg(link, route));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F-]{8,}$"));
    for (const qm::router::RouteMatch &page : chain.pages)
        for (auto it = page.params.cbegin(); it != page.params.cend(); ++it)
            require(hex.match(it.value()).hasMatch(), "links",
                    QStringLiteral("\"%1\" gives the parameter %2 = \"%3\"").arg(link, it.key(), it.value()));
}

// A connection's receiving end that holds what was sent so far, as a local socket does.
class Connection : public QIODevice {
public:
    // Unbuffered, so that unread bytes stay in m_waiting, where canReadLine() and readLineData()
    // look for the line break.
    Connection() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    void receive(QByteArrayView bytes) { m_waiting.append(bytes); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_waiting.size() + QIODevice::bytesAvailable(); }
    bool canReadLine() const override { return m_waiting.contains('\n') || QIODevice::canReadLine(); }

protected:
    qint64 readData(char *out, qint64 max) override
    {
        // With nothing waiting this gives 0, not -1: no bytes now, but more may come. The copy has
        // to precede remove(), which shifts the remaining bytes to the front.
        const qint64 n = std::min<qint64>(max, m_waiting.size());
        std::copy_n(m_waiting.constData(), n, out);
        m_waiting.remove(0, n);
        return n;
    }
    qint64 readLineData(char *out, qint64 max) override
    {
        // A line is taken together with its line break: from "ab\ncd" come 3 bytes, and "cd" stays
        // for later. Without a break, everything that waits is given, up to max.
        const qsizetype end = m_waiting.indexOf('\n');
        return readData(out, std::min<qint64>(max, end < 0 ? m_waiting.size() : end + 1));
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_waiting;
};

// The links the program takes from bytes that arrive in pieces of `piece`, up to the point
// where it drops the connection.
QStringList linksFrom(QByteArrayView data, qsizetype piece, bool &dropped)
{
    Connection connection;
    QStringList links;
    dropped = false;
    // The last piece may be shorter: 10 bytes in pieces of 4 arrive as 4, 4 and 2. Bytes that
    // takeLinks() leaves unread stay in the connection and are joined by the next piece. Links
    // taken before a drop are kept. A piece of 0 would never advance, so callers pass at least 1.
    for (qsizetype at = 0; at < data.size() && !dropped; at += piece) {
        connection.receive(data.sliced(at, std::min(piece, data.size() - at)));
        links += deep_links::takeLinks(connection, dropped);
    }
    return links;
}

} // namespace

void deepLinkLines(QByteArrayView data)
{
    // The first byte chooses how the bytes are cut; the rest is what a local program sends.
    if (data.isEmpty())
        return;
    // Gives 1 to 6112: the byte 0 cuts into single bytes, 1 gives pieces of 98, and 63 gives 6112.
    // Small pieces split a link in many places, large ones put several lines into one read.
    const qsizetype piece = 1 + static_cast<unsigned char>(data.front()) % 64 * 97;
    const QByteArrayView sent = data.sliced(1);
    bool dropped = false;
    // The reference run: all bytes arrive at once. The second run has to give the same links in
    // the same order and the same drop, however the bytes were cut.
    const QStringList links = linksFrom(sent, std::max<qsizetype>(sent.size(), 1), dropped);
    bool droppedInPieces = false;
    require(linksFrom(sent, piece, droppedInPieces) == links && droppedInPieces == dropped, "deep_link_lines",
            QStringLiteral("pieces of %1 bytes give other links").arg(piece));
    // Only a finished line may give a link, so bytes after the last line break must not add one.
    require(links.size() <= sent.count('\n'), "deep_link_lines", QStringLiteral("more links than lines"));
    for (const QString &link : links) {
        require(deep_links::isLink(link) && link == link.trimmed() && !link.contains(QLatin1Char('\n')), "deep_link_lines",
                QStringLiteral("the link \"%1\"").arg(link));
        // The limit is compared with UTF-8 bytes, not QString units: "ç" is one unit but two
        // bytes.
        require(link.toUtf8().size() <= deep_links::kMaxMessage, "deep_link_lines",
                QStringLiteral("a link of %1 bytes").arg(link.toUtf8().size()));
        // Where it leads is the deep-link table's rule.
        qmfuzz::links(link.toUtf8());
    }
}

void markdown(QByteArrayView data)
{
    // The text is tried three ways: as a whole document, as inline text without block rules, and
    // as a bare link target. The last reaches linkDestination() even when the input holds no link
    // syntax.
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
    // Each resolver may refuse the text by giving no value, which passes. Only an accepted link is
    // checked, and both route resolvers are held to the same rule.
    const QString link = textOf(data);
    if (const auto path = qm::links::toPath(link))
        require(path->startsWith(QLatin1Char('/')), "links", QStringLiteral("the path \"%1\"").arg(*path));
    if (const auto route = qm::links::resolveRoute(link))
        requireOpens(*route, link);
    if (const auto target = qm::router::linkTarget(link))
        requireOpens(*target, link);
    // Either answer is accepted; no rule is set on it here.
    touch(qm::links::isTabRoot(link));
}

void pathSegment(QByteArrayView data)
{
    const QString id = textOf(data);
    const QString segment = qm::api::pathSegment(id);
    // An empty id would leave "sites//crawl", and "." or ".." would be resolved away as a step in
    // the path. Those three must give an empty segment; any other id must give a non-empty one.
    const bool usable = !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
    require(segment.isEmpty() == !usable, "path_segment", QStringLiteral("\"%1\" gives \"%2\"").arg(id, segment));
    const QString path = QStringLiteral("sites/") + segment + QStringLiteral("/crawl");
    // The second guard is checked on the built path: it must object to exactly the ids that
    // pathSegment() refuses, so that the two agree.
    require(qm::api::hasBadSegment(path) == !usable, "path_segment", QStringLiteral("the path \"%1\"").arg(path));
    if (!usable)
        return;
    require(!segment.contains(QLatin1Char('/')) && !segment.contains(QLatin1Char('?')) && !segment.contains(QLatin1Char('#')),
            "path_segment", QStringLiteral("\"%1\" is more than one segment").arg(segment));
    // The round trip shows that no two ids share a segment. A character outside ASCII has to be
    // percent-encoded to come back, since the segment is read as Latin-1 bytes and those are
    // decoded as UTF-8.
    require(QUrl::fromPercentEncoding(segment.toLatin1()) == id, "path_segment",
            QStringLiteral("\"%1\" does not decode back").arg(segment));
    // What goes on the wire: the URL layer keeps the one segment, and none of the segments
    // is a dot segment once decoded. (Not QUrl::NormalizePathSegments: Qt 6.4 also drops
    // "." followed by a non-ASCII character, such as ".ç".)
    const QUrl url(QStringLiteral("http://127.0.0.1/api/mobile/v1/") + path);
    require(url.isValid(), "path_segment", QStringLiteral("an invalid address for \"%1\"").arg(id));
    const QString wire = url.path(QUrl::FullyEncoded);
    const QStringList segments = wire.split(QLatin1Char('/'));
    // The leading slash gives an empty first part, then come api, mobile, v1, sites, the id and
    // crawl: 7 parts, with the id at index 5. An unescaped slash in the id would make 8.
    require(segments.size() == 7, "path_segment", QStringLiteral("\"%1\" has other segments").arg(wire));
    for (const QString &s : segments) {
        // Decoded first, because "%2e%2e" is a dot segment too for a server that decodes before it
        // resolves.
        const QString decoded = QUrl::fromPercentEncoding(s.toLatin1());
        require(decoded != QLatin1String(".") && decoded != QLatin1String(".."), "path_segment",
                QStringLiteral("\"%1\" holds a dot segment").arg(wire));
    }
    require(QUrl::fromPercentEncoding(segments.at(5).toLatin1()) == id, "path_segment",
            QStringLiteral("\"%1\" does not carry \"%2\"").arg(wire, id));
}

void gitDiff(QByteArrayView data)
{
    // One more than the line breaks, since the last line may have none. Empty input counts as one
    // line.
    const qsizetype inputLines = data.count('\n') + 1;
    qsizetype kept = 0;
    for (const qm::FileDiff &file : qm::project_fix::parseDiff(data)) {
        // Each file counts one line for its header besides its kept lines, so a file without any
        // still has to be paid for by input.
        kept += 1 + file.lines.size();
        require(file.added() + file.removed() <= file.lines.size(), "git_diff", QStringLiteral("more changes than lines"));
        for (const QString &line : file.lines)
            require(!line.isEmpty() && !line.contains(QLatin1Char('\n')), "git_diff", QStringLiteral("a kept line is empty or split"));
    }
    require(kept <= inputLines, "git_diff", QStringLiteral("more lines out than in"));
}

} // namespace qmfuzz
