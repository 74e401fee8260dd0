#pragma once
#include "ui/language.h"
#include <functional>

class QWidget;

namespace qm::ui {
class AppButton;
class GlassCard;
} // namespace qm::ui

// What the small settings forms share.
namespace qm::settings {

// The accent submit button of a form, full width.
ui::AppButton *submitButton(ui::Text label, std::function<void()> onPressed);
// A tinted violet card with a muted caption.
ui::GlassCard *violetNote(ui::Text text);

} // namespace qm::settings
