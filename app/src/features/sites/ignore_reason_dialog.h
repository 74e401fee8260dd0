#pragma once
#include "ui/completion.h"
#include "ui/feedback/dialogs.h"
#include <QCoro/QCoroTask>
#include <optional>

namespace qm::sites {

// The question before an issue is ignored on all its URLs: why. Cancel, a false positive
// or an accepted risk; dismissing it answers nothing.
class IgnoreReasonDialog : public ui::BoxDialog {
    Q_OBJECT
public:
    explicit IgnoreReasonDialog(QWidget *host);
    ~IgnoreReasonDialog() override;

    void dismiss() override { finish(std::nullopt); }
    void finish(std::optional<QString> reason);
    ui::Completion<std::optional<QString>> result() const { return m_result; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    QString accessibleText() const override;

private:
    ui::Completion<std::optional<QString>> m_result;
};

// Completes with "false_positive", "accepted", or none.
QCoro::Task<std::optional<QString>> ignoreReasonDialog(QWidget *context);

} // namespace qm::sites
