#pragma once
#include "features/shared/form_submit.h"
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
    bool isBusy() const { return m_submit->isBusy(); }

private:
    // One update at a time; a press while one runs does nothing.
    void update(QJsonObject body);

    QJsonObject m_lead;
    QPointer<ui::AppSheet> m_sheet;
    ui::TextController *m_notes;
    screens::FormSubmit *m_submit;
    QList<ui::AppButton *> m_statusButtons;
    ui::AppButton *m_save = nullptr;
};

} // namespace qm::more
