#pragma once
#include <QString>
#include <exception>
#include <string>

namespace qm {

// The one failure of the REST layer. status is 0 when no reply came; code is the service's
// error code or one of ours ("timeout", "offline", "rate_limited", "error", "unauthorized");
// message is text for the user.
struct ApiError : std::exception {
    ApiError(int status, QString code, QString message)
        : status(status),
          code(std::move(code)),
          message(std::move(message)),
          m_what(QStringLiteral("%1 %2").arg(status).arg(this->code).toStdString())
    {
    }

    int status;
    QString code;
    QString message;

    const char *what() const noexcept override { return m_what.c_str(); }

private:
    std::string m_what;
};

} // namespace qm
