#pragma once
#include "core/api/providers.h"
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <QPointer>

namespace qm {

namespace screens {
template <class T>
class CellBody;
class FormSubmit;
} // namespace screens
namespace ui {
class AppButton;
class TextController;
} // namespace ui

// Requests the deletion of the account: what it means (grace period, organisations the
// user alone owns), the proof by password or by an e-mailed code, a last question, the
// request, then the sign-out on this device.
class DeleteAccountScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit DeleteAccountScreen(QWidget *parent = nullptr);

    static bool proofComplete(bool hasPassword, const QString &password, const QString &code);

    ui::TextController *password() const { return m_password; }
    ui::TextController *code() const { return m_code; }
    ui::AppButton *submitButton() const { return m_submit; }
    ui::AppButton *sendCodeButton() const { return m_send; }
    bool codeSent() const { return m_codeSent; }

private:
    void sendCode();
    QCoro::Task<> confirmDeletion(bool hasPassword);
    void requestDeletion(bool hasPassword);
    QWidget *buildBody(const providers::Map &preview);
    void changed();

    ui::TextController *m_password;
    ui::TextController *m_code;
    screens::CellBody<providers::Map> *m_body;
    screens::FormSubmit *m_request;
    QPointer<ui::AppButton> m_submit;
    QPointer<ui::AppButton> m_send;
    bool m_hasPassword = false;
    bool m_codeSent = false;
};

} // namespace qm
