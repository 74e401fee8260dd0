#pragma once
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

namespace qm::ui {
class AppButton;
class AppSheet;
class TextController;
} // namespace qm::ui

namespace qm::more {

// The body of a lead's sheet: the five status buttons, the notes and their save button
// (writers only), and the contact lines. A successful update closes the sheet.
class LeadSheet : public QWidget {
    Q_OBJECT
public:
    LeadSheet(QJsonObject lead, ui::AppSheet *sheet, QWidget *parent = nullptr);

    ui::TextController *notes() const { return m_notes; }
    ui::AppButton *statusButton(const QString &status) const;
    ui::AppButton *saveButton() const { return m_save; }
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> _update(QJsonObject body);

    QJsonObject m_lead;
    QPointer<ui::AppSheet> m_sheet;
    ui::TextController *m_notes;
    QList<ui::AppButton *> m_statusButtons;
    ui::AppButton *m_save = nullptr;
    bool m_busy = false;
};

} // namespace qm::more
