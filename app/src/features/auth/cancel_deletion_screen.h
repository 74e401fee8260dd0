/*
 * Declares a page that passes its two input texts to a request and shows the progress on its
 * button, with the request's state kept in FormSubmit rather than in the page itself.
 */
#pragma once
#include "ui/kit_widget.h"

namespace qm {

namespace ui {
class AppButton;
class ErrorBox;
class TextController;
} // namespace ui
namespace screens {
class FormSubmit;
}

// The page of "/cancel-deletion": withdraws a pending deletion of the account.
class CancelDeletionScreen : public ui::KitWidget {
    Q_OBJECT
public:
    explicit CancelDeletionScreen(QWidget *parent = nullptr);

    ui::TextController *email() const { return m_email; }
    ui::TextController *password() const { return m_password; }
    ui::AppButton *cancelButton() const { return m_cancel; }
    ui::ErrorBox *errorBox() const;
    bool isBusy() const;

protected:
    void showEvent(QShowEvent *) override;

private:
    void changed();
    void fillFromRoute();
    void cancelDeletion();

    ui::TextController *m_email;
    ui::TextController *m_password;
    ui::AppButton *m_cancel;
    screens::FormSubmit *m_submit;
    // Set on the first show and never reset, so showing the page again keeps what the user typed.
    bool m_filled = false;
};

} // namespace qm
