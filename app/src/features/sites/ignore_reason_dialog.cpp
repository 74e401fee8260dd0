/*
 * Asks why an issue should be ignored and hands the answer to a waiting coroutine. The buttons and
 * dismiss() all go through finish(), which completes m_result, hides the dialog and schedules its
 * deletion, while ignoreReasonDialog waits on the completion.
 */
#include "features/sites/ignore_reason_dialog.h"
#include "core/i18n.h"
#include "ui/feedback/root_navigator_key.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"

namespace qm::sites {

using ui::Text;

IgnoreReasonDialog::IgnoreReasonDialog(QWidget *host) : ui::BoxDialog(host)
{
    const auto action = [this](const char *key, std::optional<QString> reason) {
        return new ui::AppButton(Text::tr(QString::fromLatin1(key)), ui::ButtonVariant::ghost, ui::ButtonSize::sm,
                                 [this, reason] { finish(reason); });
    };
    auto *cancel = action("common.cancel", std::nullopt);
    build(Text::tr(QStringLiteral("issues.ignoreAll")), Text::tr(QStringLiteral("issues.ignoreAllConfirm")),
          {cancel, action("issues.falsePositive", QStringLiteral("false_positive")), action("issues.accepted", QStringLiteral("accepted"))},
          4);
    // Focus starts on Cancel, so a key that presses the focused button ignores nothing.
    cancel->setFocus(Qt::OtherFocusReason);
}

// Going away any other way (the window closing) answers nothing.
IgnoreReasonDialog::~IgnoreReasonDialog() { m_result.complete(std::nullopt); }

QString IgnoreReasonDialog::accessibleText() const { return i18n::tr(QStringLiteral("issues.ignoreAll")); }

void IgnoreReasonDialog::finish(std::optional<QString> reason)
{
    // The first answer stands: a second click before the deferred deletion changes nothing.
    if (m_result.isDone())
        return;
    m_result.complete(std::move(reason));
    hide();
    deleteLater();
}

QCoro::Task<std::optional<QString>> ignoreReasonDialog(QWidget *context)
{
    QWidget *host = feedback::overlayHostFor(context);
    if (!host)
        co_return std::nullopt;
    auto *dialog = new IgnoreReasonDialog(host);
    // Kept as a copy of the completion, because finish() schedules the dialog's deletion and the
    // pointer must not be used after the wait.
    const auto result = dialog->result();
    co_return co_await result.wait();
}

} // namespace qm::sites
