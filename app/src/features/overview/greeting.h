#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace qm::overview {

// "overview.morning" before 12, "overview.afternoon" from 12 to 17, "overview.evening" from 18.
QString greetingKey(int hour);
// The name up to its first blank; empty when there is none or the name starts with a blank.
QString firstName(const std::optional<QString> &name);

// The clock the greeting reads; tests put a fixed time in (an empty function restores it).
QDateTime localNow();
void setClockForTesting(std::function<QDateTime()> now);

} // namespace qm::overview
