#pragma once
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

namespace qm::ui {
class ErrorBox;
}

namespace qm::screens {

// Where a form shows the failure of its last request: an error box named `name`, or nothing
// (then it takes no room in the form's column).
class ErrorSlot : public QWidget {
    Q_OBJECT
public:
    explicit ErrorSlot(QString name, QWidget *parent = nullptr);
    void setError(std::exception_ptr error);
    ui::ErrorBox *box() const;

private:
    QString m_name;
    QPointer<ui::ErrorBox> m_box;
};

} // namespace qm::screens
