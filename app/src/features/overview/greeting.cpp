/*
 * Picks the greeting's text key by hour and cuts out the first name, with a replaceable clock
 * behind localNow().
 */
#include "features/overview/greeting.h"

namespace qm::overview {

namespace {
std::function<QDateTime()> &clock()
{
    // Empty until setClockForTesting() fills it; while it is empty, localNow() uses the system
    // time.
    static std::function<QDateTime()> now;
    return now;
}
} // namespace

QString greetingKey(int hour)
{
    if (hour < 12)
        return QStringLiteral("overview.morning");
    if (hour < 18)
        return QStringLiteral("overview.afternoon");
    return QStringLiteral("overview.evening");
}

QString firstName(const std::optional<QString> &name)
{
    if (!name)
        return {};
    return name->split(QLatin1Char(' ')).first();
}

QDateTime localNow() { return clock() ? clock()() : QDateTime::currentDateTime(); }

void setClockForTesting(std::function<QDateTime()> now) { clock() = std::move(now); }

} // namespace qm::overview
