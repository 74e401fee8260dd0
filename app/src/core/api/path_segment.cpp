/*
 * Builds request path segments from ids and detects paths whose segments would be empty or resolve
 * as dots.
 */
#include "core/api/path_segment.h"
#include <QUrl>

namespace qm::api {

namespace {
bool isDots(QStringView s) { return s == QLatin1String(".") || s == QLatin1String(".."); }
} // namespace

QString pathSegment(const QString &id)
{
    // Percent-encoding leaves dots unchanged, so they need this test of their own.
    if (isDots(id))
        return QString();
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

bool hasBadSegment(const QString &path)
{
    const qsizetype query = path.indexOf(QLatin1Char('?'));
    const QStringView part = QStringView(path).left(query < 0 ? path.size() : query);
    for (const QStringView segment : part.split(QLatin1Char('/'))) {
        // Percent-encoded dots count as dots: the URL layer decodes them.
        const QString decoded = QUrl::fromPercentEncoding(segment.toUtf8());
        // A leading, trailing or doubled "/" yields an empty segment, so "sites//crawl" is bad.
        if (segment.isEmpty() || isDots(decoded))
            return true;
    }
    return false;
}

} // namespace qm::api
