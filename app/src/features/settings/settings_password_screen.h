#pragma once
#include "ui/layout/app_input.h"
#include "ui/layout/app_screen.h"
#include <QPointer>

namespace qm {

namespace ui {
class Slot;
}
namespace screens {
class FormSubmit;
}
namespace ui {
class AppButton;
class AppInput;
class TextController;
} // namespace ui

// Sets a first password, or changes the present one (POST "me/password"). Whether the
// account has one is read from the stored user at every build.
class SettingsPasswordScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsPasswordScreen(QWidget *parent = nullptr);

    static bool isValid(bool hasPassword, const QString &current, const QString &password, const QString &repeat);

    ui::TextController *current() const { return m_current; }
    ui::TextController *password() const { return m_password; }
    ui::TextController *repeat() const { return m_repeat; }
    ui::AppInput *currentField() const { return m_currentField; }
    ui::AppInput *repeatField() const { return m_repeatField; }
    ui::AppButton *saveButton() const { return m_save; }
    bool hasPassword() const { return m_hasPassword; }

private:
    void save();
    void build();
    void changed();

    ui::TextController *m_current;
    ui::TextController *m_password;
    ui::TextController *m_repeat;
    ui::Slot *m_head;
    QPointer<ui::AppInput> m_currentField;
    ui::AppInput *m_repeatField;
    ui::AppButton *m_save;
    screens::FormSubmit *m_submit;
    bool m_hasPassword = false;
};

} // namespace qm
