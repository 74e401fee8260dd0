/*
 * Defines the areas' log categories, makes further ones by name, and can put a message handler in
 * front of the one in place. Rules filter a line by its real category before any handler sees it,
 * so renaming the category there changes only how the line is shown.
 */
#include "core/logging.h"
#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <cstring>
#include <memory>

namespace qm {

// Each line defines a function declared in the header, so a new area needs both.
Q_LOGGING_CATEGORY(lcApi, "qm.api")
Q_LOGGING_CATEGORY(lcApp, "qm.app")
Q_LOGGING_CATEGORY(lcAuth, "qm.auth")
Q_LOGGING_CATEGORY(lcConfig, "qm.config")
Q_LOGGING_CATEGORY(lcConnect, "qm.connect")
Q_LOGGING_CATEGORY(lcDesktop, "qm.desktop")
Q_LOGGING_CATEGORY(lcEnv, "qm.env")
Q_LOGGING_CATEGORY(lcLinks, "qm.links")
Q_LOGGING_CATEGORY(lcOverview, "qm.overview")
Q_LOGGING_CATEGORY(lcPrefs, "qm.prefs")
Q_LOGGING_CATEGORY(lcRouter, "qm.router")
Q_LOGGING_CATEGORY(lcSession, "qm.session")
Q_LOGGING_CATEGORY(lcSites, "qm.sites")
Q_LOGGING_CATEGORY(lcState, "qm.state")
Q_LOGGING_CATEGORY(lcUi, "qm.ui")
Q_LOGGING_CATEGORY(lcUpdate, "qm.update")

namespace logging {

namespace {

// A category keeps a pointer to its name: the name lives beside it.
struct NamedCategory {
    // Members are initialised in the order they are declared, so name must stay above category,
    // which takes its pointer.
    explicit NamedCategory(QByteArray n) : name(std::move(n)), category(name.constData()) {}
    const QByteArray name;
    QLoggingCategory category;
};

// Null until the handler is installed, so it also tells whether that has happened.
QtMessageHandler g_handlerBeforeAreas = nullptr;

// Areas' lines reach the handler before as lines of the default category, which no
// pattern's %{if-category} shows; every other line as it came.
void writeAreaLinePlain(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (context.category && std::strncmp(context.category, "qm.", 3) == 0) {
        const QMessageLogContext plain(context.file, context.line, context.function, "default");
        g_handlerBeforeAreas(type, plain, message);
        return;
    }
    g_handlerBeforeAreas(type, context, message);
}

} // namespace

void showAreaLinesPlain()
{
    // A second installation would save our own handler as the one before, and it would then call
    // itself without end.
    if (g_handlerBeforeAreas || qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN"))
        return;
    g_handlerBeforeAreas = qInstallMessageHandler(&writeAreaLinePlain);
}

// The line is written when the returned stream is destroyed, normally at the end of the caller's
// statement.
QDebug warning(const QLoggingCategory &area) { return QMessageLogger().warning(area).noquote(); }

QDebug debug(const QLoggingCategory &area) { return QMessageLogger().debug(area).noquote(); }

const QLoggingCategory &category(const QString &area)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<NamedCategory>> made;
    const QMutexLocker lock(&mutex);
    // A first request inserts a null entry, filled below. The hash holds pointers, so the returned
    // reference stays good when it grows.
    std::shared_ptr<NamedCategory> &entry = made[area];
    if (!entry)
        entry = std::make_shared<NamedCategory>("qm." + area.toUtf8());
    return entry->category;
}

} // namespace logging

} // namespace qm
