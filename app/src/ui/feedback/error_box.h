#pragma once
#include "ui/primitives/glass_card.h"
#include <exception>
#include <functional>

namespace qm::ui {

class AppButton;
class AppText;

// An inline error card: the error's user text (the service's message, else the generic
// one) and, with `onRetry`, a retry button.
class ErrorBox : public GlassCard {
    Q_OBJECT
public:
    explicit ErrorBox(std::exception_ptr error, std::function<void()> onRetry = {}, QWidget *parent = nullptr);

    std::exception_ptr error() const { return m_error; }
    AppText *messageText() const { return m_text; }
    AppButton *retryButton() const { return m_retry; }

private:
    std::exception_ptr m_error;
    AppText *m_text = nullptr;
    AppButton *m_retry = nullptr;
};

} // namespace qm::ui
