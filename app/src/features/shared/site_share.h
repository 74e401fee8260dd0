#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qm::site_share {

// The report a site page shares: the first of the site, else the first of the whole
// organisation (no "siteId"); none when neither exists.
std::optional<QJsonObject> reportToShare(const QList<QJsonObject> &reports, const QString &siteId);

// "title · url".
QString shareText(const QJsonObject &report);

// Hands the text to the platform's share sheet; where the platform copies it to the
// clipboard instead, a success toast says so. A failure is only logged.
QCoro::Task<> shareThroughPlatform(QString text);

} // namespace qm::site_share
