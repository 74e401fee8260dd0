/*
 * Builds an agent prompt and a commit subject by plain concatenation, without state or error
 * reports. The prompt goes from the issue's facts through a sample of its URLs to an instruction
 * chosen by the kind of run. Missing optional parts shorten or reword the text rather than stop
 * it.
 */
#include "features/fix/fix_text.h"
#include "core/api/models.h"
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace qm::fix {

namespace {

constexpr int kPromptUrls = 40;

// Gives "- /a (404)" for the url /a with the detail 404, and "- /a" when the detail is absent or
// empty.
QString urlLine(const QJsonObject &entry)
{
    QString line = QStringLiteral("- ") + models::js(entry, QStringLiteral("url"));
    const std::optional<QString> detail = models::jsn(entry, QStringLiteral("detail"));
    if (detail && !detail->isEmpty())
        line += QStringLiteral(" (") + *detail + QLatin1Char(')');
    return line;
}

} // namespace

QString prompt(const QJsonObject &issue, const std::optional<QJsonObject> &site, const QString &siteId, bool codeRun)
{
    const IssueDetail detail(issue);
    const IssueGroup group(issue);
    const QString domain = site ? SiteListItem(*site).domain() : QStringLiteral("the site");
    QString text = QStringLiteral("Quillmor found this issue on ") + domain + QStringLiteral(" (site id ") + siteId
        + QStringLiteral(").\nIssue: ") + group.title() + QStringLiteral(" [") + group.code() + QStringLiteral("], severity ")
        + group.severity() + QStringLiteral(", ") + QString::number(detail.count()) + QStringLiteral(" affected URLs.\n");
    if (!detail.hint().isEmpty())
        text += QStringLiteral("How to fix: ") + detail.hint() + QLatin1Char('\n');
    QStringList urls;
    // An issue that counts 100 URLs says 100 in the line above and lists 40 here; mid() takes a
    // shorter list whole.
    for (const QJsonObject &entry : detail.urls().mid(0, kPromptUrls))
        urls << urlLine(entry);
    text += QStringLiteral("Affected URLs (sample):\n") + urls.join(QLatin1Char('\n')) + QStringLiteral("\n\n");
    // The instruction must match the access that start() gives: the folder is passed on for a code
    // run alone.
    if (codeRun) {
        text += QStringLiteral("Fix this in the source code in the current folder. Find the templates/content that produce these pages and "
                               "correct them (for broken links: fix or remove the link, or point it to the right page). Keep the change "
                               "minimal.");
    } else {
        text += QStringLiteral("Fix this with the Quillmor tools: if the site has a connected repository use create_fix; for title, meta "
                               "description, canonical, h1, img_alt, og or json_ld issues on a site with the Pixel installed you may add a "
                               "Pixel rule; otherwise explain exactly what the owner must change. Never publish page rewrites live.");
    }
    return text;
}

QString commitMessage(const QString &title)
{
    // The pair \r\n is tried before the single characters, so "a\r\nb" becomes "a b" with one
    // space, not two.
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\r\\n]"));
    QString oneLine = title;
    oneLine.replace(breaks, QStringLiteral(" "));
    return QStringLiteral("SEO: ") + oneLine + QStringLiteral(" (Quillmor)");
}

} // namespace qm::fix
