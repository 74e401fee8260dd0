#pragma once
#include <QString>
#include <stdexcept>

namespace engine {

// The failure of a channel call: an unknown channel or method, or a handler that failed.
struct ChannelError : std::runtime_error {
    ChannelError(QString code, QString message)
        : std::runtime_error((code + QStringLiteral(": ") + message).toStdString()), code(std::move(code)), message(std::move(message))
    {
    }
    QString code;
    QString message;
};

} // namespace engine
