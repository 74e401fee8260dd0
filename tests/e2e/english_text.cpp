/*
 * Looks up English texts by dotted key in a bundle that is parsed once, on first use, and then
 * shared.
 */
#include "english_text.h"
#include <QFile>
#include <QJsonDocument>

const QJsonObject &englishBundle()
{
    static const QJsonObject bundle = [] {
        QFile f(qEnvironmentVariable("QM_TEST_SOURCE_DIR") + QStringLiteral("/app/assets/i18n/en.json"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("no English bundle at %s", qPrintable(f.fileName()));
        return QJsonDocument::fromJson(f.readAll()).object();
    }();
    return bundle;
}

QString englishText(const QString &key, const QString &param, const QString &value)
{
    QJsonValue v = englishBundle();
    // "a.b" steps into object "a", then takes its "b". A missing part leaves an undefined value,
    // so toString falls back to the key.
    for (const QString &part : key.split(QLatin1Char('.')))
        v = v.toObject().value(part);
    QString text = v.toString(key);
    if (!param.isEmpty())
        text.replace(QStringLiteral("{{") + param + QStringLiteral("}}"), value);
    return text;
}
