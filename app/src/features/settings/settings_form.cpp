/*
 * Builds two ready-styled widgets for the settings pages; neither gets a parent here, so the
 * caller has to place it.
 */
#include "features/settings/settings_form.h"
#include "ui/primitives/app_button.h"
#include "ui/primitives/app_text.h"
#include "ui/primitives/glass_card.h"

namespace qm::settings {

ui::AppButton *submitButton(ui::Text label, std::function<void()> onPressed)
{
    auto *b = new ui::AppButton(std::move(label), ui::ButtonVariant::accent, ui::ButtonSize::md, std::move(onPressed));
    b->setExpand(true);
    return b;
}

ui::GlassCard *violetNote(ui::Text text)
{
    // The caption sits inside the card, so a caller that wants to change the text must find the
    // AppText child.
    auto *card = new ui::GlassCard((new ui::AppText(std::move(text), ui::TextVariant::caption))->setMuted());
    card->setVariant(ui::CardVariant::tinted)->setHue(Hue::violet);
    return card;
}

} // namespace qm::settings
