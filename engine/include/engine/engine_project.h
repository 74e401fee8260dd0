#pragma once
#include <QString>
#include <QStringList>

namespace engine {

// Where the engine finds the application module and its assets. Paths are relative to
// the folder of the running program unless they are absolute.
class EngineProject {
public:
    explicit EngineProject(QString dataFolder = QStringLiteral("data"));

    QString dataPath() const;    // absolute folder "data"
    QString assetsPath() const;  // data/assets
    QString icuDataPath() const; // data/icudtl.dat (optional with the system's ICU)
    QString modulePath() const;  // data/app.so

    const QStringList &entryArguments() const { return m_arguments; }
    void setEntryArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    // The folder relative paths are resolved against; the program's folder by default.
    void setBaseFolder(QString folder) { m_base = std::move(folder); }

private:
    QString resolve(const QString &relative) const;
    QString m_data;
    QString m_base;
    QStringList m_arguments;
};

} // namespace engine
