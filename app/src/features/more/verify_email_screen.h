#pragma once
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_button.h"
#include <QJsonValue>
#include <QPointer>
#include <optional>
#include <exception>

namespace qm {

namespace screens {
class Slot;
}
namespace ui {
class AppButton;
class TextController;
} // namespace ui

// Confirms the user's e-mail address with the 6-digit code the service mails. A code is
// asked for only when the user presses send, never on opening.
class VerifyEmailScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit VerifyEmailScreen(QWidget *parent = nullptr);

    ui::TextController *code() const { return m_code; }
    ui::AppButton *verifyButton() const { return m_verify; }
    ui::AppButton *sendButton() const { return m_send; }
    bool isBusy() const { return m_busy; }
    bool wasSent() const { return m_sent; }

private:
    void rebuild();
    void redraw();
    QCoro::Task<> send();
    QCoro::Task<> verify();
    // Runs one request with the busy flag; its failure stays on the page.
    QCoro::Task<std::optional<QJsonValue>> call(bool verifying, QString code);
    void close();

    ui::TextController *m_code;
    bool m_busy = false;
    bool m_sent = false;
    std::exception_ptr m_error;
    std::optional<bool> m_verified;
    QString m_email;
    screens::Slot *m_body;
    screens::Slot *m_errorSlot = nullptr;
    QPointer<ui::AppButton> m_verify;
    QPointer<ui::AppButton> m_send;
};

} // namespace qm
