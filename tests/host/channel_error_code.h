#pragma once
#include <engine/channel_error.h>
#include <QString>
#include <exception>

namespace qmtest {

// The code of a failed channel call, to compare in one line.
inline QString channelErrorCode(std::exception_ptr failure)
{
    if (!failure)
        return QStringLiteral("no failure");
    try {
        std::rethrow_exception(failure);
    } catch (const engine::ChannelError &e) {
        return e.code;
    } catch (...) {
        return QStringLiteral("not a ChannelError");
    }
}

} // namespace qmtest
