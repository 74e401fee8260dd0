#pragma once
#include "ui/layout/app_screen.h"

namespace qm {

namespace screens {
class FormSubmit;
}
namespace ui {
class AppButton;
class AppInput;
class TextController;
} // namespace ui

// Changes the sign-in address in two steps: a code sent to the new address, then the
// confirmation with it. Once a code is out the address stays as it was sent.
class SettingsEmailScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsEmailScreen(QWidget *parent = nullptr);

    // The whole text is one address: no blanks, one "@", a dot after it.
    static bool isValidEmail(const QString &text);

    ui::TextController *address() const { return m_address; }
    ui::TextController *code() const { return m_code; }
    ui::AppInput *addressField() const { return m_addressField; }
    ui::AppInput *codeField() const { return m_codeField; }
    ui::AppButton *sendButton() const { return m_send; }
    ui::AppButton *confirmButton() const { return m_confirm; }
    ui::AppButton *resendButton() const { return m_resend; }
    bool codeSent() const { return m_codeSent; }

private:
    void sendCode();
    void confirm();
    void changed();

    ui::TextController *m_address;
    ui::TextController *m_code;
    ui::AppInput *m_addressField;
    ui::AppInput *m_codeField;
    ui::AppButton *m_send;
    ui::AppButton *m_confirm;
    ui::AppButton *m_resend;
    screens::FormSubmit *m_submit;
    bool m_codeSent = false;
};

} // namespace qm
