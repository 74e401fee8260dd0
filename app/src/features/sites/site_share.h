#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace qm::sites {

// The report a site page shares: the first of the site, else the first of the whole
// organisation (no "siteId"); none when neither exists.
std::optional<QJsonObject> reportToShare(const QList<QJsonObject> &reports, const QString &siteId);

// "title · url".
QString shareText(const QJsonObject &report);

// Hands the text to the platform's share sheet; its answer is not used and a failure is
// only logged.
QCoro::Task<> shareThroughPlatform(QString text);

} // namespace qm::sites
