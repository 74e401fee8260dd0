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

// Changes the display name (PATCH "me"); the e-mail address is shown read-only.
class SettingsProfileScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SettingsProfileScreen(QWidget *parent = nullptr);

    // At least two characters once the blanks around the name are left out.
    static bool isValidName(const QString &name);

    ui::TextController *name() const { return m_name; }
    ui::AppInput *emailField() const { return m_emailField; }
    ui::AppButton *saveButton() const { return m_save; }

private:
    void save();
    void changed();

    ui::TextController *m_name;
    ui::TextController *m_email;
    ui::AppInput *m_emailField;
    ui::AppButton *m_save;
    screens::FormSubmit *m_submit;
};

} // namespace qm
