#include "app/not_found_screen.h"
#include "core/navigation.h"
#include "ui/layout/empty_state.h"

namespace qm {

NotFoundScreen::NotFoundScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("notFound.title")), .centered = true}, {}, parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    ui::EmptyState::Options o;
    o.icon = ui::Icon("explore");
    o.title = ui::Text::tr(QStringLiteral("notFound.title"));
    o.text = ui::Text::tr(QStringLiteral("notFound.text"));
    o.actionLabel = ui::Text::tr(QStringLiteral("notFound.home"));
    o.onAction = [this] {
        // Replaced, not pushed: nothing of the unknown location stays to go back to.
        navigation::go(QStringLiteral("/"));
    };
    o.tone = ui::EmptyTone::brand;
    addChild(new ui::EmptyState(o));
}

} // namespace qm
