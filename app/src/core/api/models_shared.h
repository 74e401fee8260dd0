#pragma once
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <optional>

// Getters that several views share: one function each, so that a screen may read a key
// of one document with another view's getter and get the same answer.
namespace qm::models::shared {

QString id(const QJsonObject &o);
QString name(const QJsonObject &o);
QString severity(const QJsonObject &o);
QString status(const QJsonObject &o);
std::optional<QString> siteId(const QJsonObject &o);
QString createdAt(const QJsonObject &o);
QString title(const QJsonObject &o);
std::optional<QString> body(const QJsonObject &o);
std::optional<QString> href(const QJsonObject &o);
QMap<QString, qint64> issueTotals(const QJsonObject &o);

} // namespace qm::models::shared
