#include "features/fix/push_box.h"
#include "ui/icon.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/rows.h"

namespace qm::fix {

namespace {

QWidget *content(const ui::Text &text, bool on)
{
    auto *box =
        new ui::IconView(ui::Icon(on ? "check_box" : "check_box_outline_blank"), 20, on ? &AppTheme::primary : &AppTheme::textMuted);
    auto *label = new ui::AppText(text, ui::TextVariant::body);
    auto *row = new ui::HRow({box, label}, 8, ui::CrossAxis::center);
    row->setFill(label);
    return row;
}

} // namespace

// The owner builds the box again with the new state, so a tap only tells it.
PushBox::PushBox(ui::Text text, bool on, std::function<void(bool)> onChanged, QWidget *parent)
    : ui::Tappable(
        content(text, on), text, [on, onChanged = std::move(onChanged)] { onChanged(!on); }, parent),
      m_on(on)
{
}

} // namespace qm::fix
