#pragma once
#include "ui/layout/app_screen.h"
#include "ui/primitives/app_button.h"
#include <QJsonValue>
#include <QPointer>
#include <exception>
#include <optional>

namespace qm {

namespace screens {
class FormSubmit;
} // namespace screens
namespace ui {
class AppButton;
class Slot;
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
    bool isBusy() const;
    bool wasSent() const { return m_sent; }

private:
    void rebuild();
    void redraw();
    void send();
    void verify();
    void close();

    ui::TextController *m_code;
    screens::FormSubmit *m_submit;
    bool m_sent = false;
    std::optional<bool> m_verified;
    QString m_email;
    ui::Slot *m_body;
    QPointer<ui::AppButton> m_verify;
    QPointer<ui::AppButton> m_send;
};

} // namespace qm
