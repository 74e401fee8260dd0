#pragma once
#include <QDebug>
#include <QLoggingCategory>
#include <QString>

// The areas' log categories, "qm.<area>", so that QT_LOGGING_RULES filters an area
// ("qm.update.debug=false", "qm.*.debug=false"). Every line still begins with its area in
// brackets; all levels are on unless a rule says otherwise.
//
//   logging::warning(lcUpdate()) << "[update] download refused:" << e.what();
namespace qm {

Q_DECLARE_LOGGING_CATEGORY(lcApi)
Q_DECLARE_LOGGING_CATEGORY(lcApp)
Q_DECLARE_LOGGING_CATEGORY(lcAuth)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcConnect)
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
Q_DECLARE_LOGGING_CATEGORY(lcEnv)
Q_DECLARE_LOGGING_CATEGORY(lcLinks)
Q_DECLARE_LOGGING_CATEGORY(lcOverview)
Q_DECLARE_LOGGING_CATEGORY(lcPrefs)
Q_DECLARE_LOGGING_CATEGORY(lcRouter)
Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcSites)
Q_DECLARE_LOGGING_CATEGORY(lcState)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcUpdate)

namespace logging {
// A line in the area's category, texts unquoted; nothing is written when a rule turns the
// level off. Functions rather than qCWarning and qCDebug, whose guard is of a file-local type
// that a coroutine's frame may not hold where sources are compiled in batches.
QDebug warning(const QLoggingCategory &area);
QDebug debug(const QLoggingCategory &area);

// From now on the debug output shows an area's line as it has always read, "[area] …",
// without the category that Qt's default message pattern puts in front; a QT_MESSAGE_PATTERN
// of the user's own is left to say what it asks for. Once, at the module's start.
void showAreaLinesPlain();

// The category "qm.<area>" of an area named at run time (the area an async::detach logs
// under), made on its first use and kept for the run.
const QLoggingCategory &category(const QString &area);
} // namespace logging

} // namespace qm
