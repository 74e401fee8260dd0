/*
 * Builds the page entirely in its constructor: a centred screen with one empty state as its only
 * child. The title key serves twice, as the screen's title and as the empty state's heading. The
 * single button runs the stored callback, which goes through the navigation functions and needs no
 * router here.
 */
#include "app/not_found_screen.h"
#include "core/navigation.h"
#include "ui/layout/empty_state.h"

namespace qm {

NotFoundScreen::NotFoundScreen(QWidget *parent)
    : ui::AppScreen({.title = ui::Text::tr(QStringLiteral("notFound.title")), .centered = true}, {}, parent)
{
    setObjectName(QStringLiteral("NotFoundScreen"));
    ui::EmptyState::Options o{.icon = ui::Icon("explore"),
                              .title = ui::Text::tr(QStringLiteral("notFound.title")),
                              .text = ui::Text::tr(QStringLiteral("notFound.text")),
                              .actionLabel = ui::Text::tr(QStringLiteral("notFound.home")),
                              .onAction =
                                  [this] {
                                      // Replaced, not pushed: nothing of the unknown location stays to go back to.
                                      navigation::go(QStringLiteral("/"));
                                  },
                              .tone = ui::EmptyTone::brand};
    addChild(new ui::EmptyState(o));
}

} // namespace qm
