/*
 * Turns the data folder's name into absolute, cleaned paths. Each getter resolves anew, so a later
 * setBaseFolder changes what the next call gives.
 */
#include "engine/engine_project.h"
#include <QCoreApplication>
#include <QDir>

namespace engine {

EngineProject::EngineProject(QString dataFolder) : m_data(std::move(dataFolder)) {}

QString EngineProject::resolve(const QString &relative) const
{
    // With base /opt/q and the default "data", modulePath gives /opt/q/data/app.so; with data
    // folder /srv/d it gives /srv/d/app.so and the base is ignored.
    if (QDir::isAbsolutePath(relative))
        return QDir::cleanPath(relative);
    const QString base = m_base.isEmpty() ? QCoreApplication::applicationDirPath() : m_base;
    return QDir::cleanPath(base + QLatin1Char('/') + relative);
}

QString EngineProject::dataPath() const { return resolve(m_data); }
QString EngineProject::assetsPath() const { return resolve(m_data + QStringLiteral("/assets")); }
QString EngineProject::icuDataPath() const { return resolve(m_data + QStringLiteral("/icudtl.dat")); }
QString EngineProject::modulePath() const { return resolve(m_data + QStringLiteral("/app.so")); }

} // namespace engine
