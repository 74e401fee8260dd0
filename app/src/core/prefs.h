#pragma once
#include <QCoro/QCoroTask>
#include <QJsonValue>
#include <QSettings>
#include <QString>
#include <memory>
#include <optional>

namespace qm {

// The preference store: texts under "qm." keys, kept in an INI file of the user's.
// When the store cannot be opened it stays absent: reads find nothing, writes are dropped.
class Prefs {
public:
    static QCoro::Task<> init();
    static std::optional<QString> get(const QString &key);
    static QCoro::Task<> set(QString key, std::optional<QString> value);
    // None when absent, not JSON, or not of the wanted type.
    static std::optional<QJsonValue> getJson(const QString &key, QJsonValue::Type wanted);
    static QCoro::Task<> setJson(QString key, QJsonValue value);

    static bool isOpen();
    // For tests: use this store (null leaves the store absent).
    static void initWith(std::unique_ptr<QSettings> store);

private:
    static std::unique_ptr<QSettings> &store();
};

} // namespace qm
