#pragma once
#include "ui/layout/app_screen.h"
#include <QCoro/QCoroTask>
#include <exception>

namespace qm {

namespace ui {
class AppButton;
class AppInput;
class TextController;
} // namespace ui
namespace screens {
class FormSubmit;
}

namespace site_new {
// "http" or "https" in lower case, "://", then a host without blanks or "/" that holds a
// dot with something on each side; anything may follow.
bool validUrl(const QString &trimmed);
// A name of at least 2 characters and a valid address, both trimmed.
bool validForm(const QString &name, const QString &address);
} // namespace site_new

// The form that adds a site: name and address, sent with "crawl": true; on success the
// site's page takes the form's place, so going back skips the form.
class SiteNewScreen : public ui::AppScreen {
    Q_OBJECT
public:
    explicit SiteNewScreen(QWidget *parent = nullptr);

    ui::TextController *name() const { return m_name; }
    ui::TextController *address() const { return m_address; }
    ui::AppInput *addressField() const { return m_addressField; }
    ui::AppButton *submitButton() const { return m_button; }
    bool isValid() const;
    bool isBusy() const;
    // The failure the form shows; null while none shows.
    std::exception_ptr error() const;

    QCoro::Task<> submit();

private:
    void onUrl(const QString &text);
    void redraw();

    ui::TextController *m_name;
    ui::TextController *m_address;
    ui::AppInput *m_addressField = nullptr;
    ui::AppButton *m_button = nullptr;
    screens::FormSubmit *m_submit = nullptr;
};

} // namespace qm
