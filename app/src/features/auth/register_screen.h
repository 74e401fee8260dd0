#pragma once
#include "ui/kit_widget.h"
#include <QCoro/QCoroTask>
#include <QPointer>
#include <exception>
#include <optional>

class QVBoxLayout;

namespace qm {

namespace ui {
class AppButton;
class ErrorBox;
class TextController;
class ToggleSwitch;
} // namespace ui
namespace screens {
class ErrorSlot;
class FormSubmit;
} // namespace screens

// The page of "/register": name, company, e-mail and password, and the consent switch.
// Success signs the new account in, goes to the overview and opens the e-mail check.
class RegisterScreen : public ui::KitWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);

    ui::TextController *name() const { return m_name; }
    ui::TextController *company() const { return m_company; }
    ui::TextController *email() const { return m_email; }
    ui::TextController *password() const { return m_password; }
    ui::ToggleSwitch *consent() const { return m_consent; }
    ui::AppButton *createButton() const { return m_create; }
    ui::ErrorBox *errorBox() const;
    bool isBusy() const;

    // The four rules: the trimmed name has 2 characters or more, the e-mail as typed has
    // the shape of an address, the password as typed 8 characters or more, consent given.
    static bool isValid(const QString &name, const QString &email, const QString &password, bool consent);
    // "^[^@\s]+@[^@\s]+\.[^@\s]+$"
    static bool isEmailShape(const QString &email);

private:
    void changed();
    void submit();

    ui::TextController *m_name;
    ui::TextController *m_company;
    ui::TextController *m_email;
    ui::TextController *m_password;
    ui::ToggleSwitch *m_consent;
    ui::AppButton *m_create;
    screens::ErrorSlot *m_error;
    screens::FormSubmit *m_submit;
};

} // namespace qm
