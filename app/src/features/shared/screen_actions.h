#pragma once
#include "core/async.h"
#include "core/state/app_container.h"
#include "core/state/provider.h"
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

// The small moves every screen makes: open a path, refresh its cells.
namespace qm::ui {
class AppScreen;
}

namespace qm::screens {

// For a screen's destructor: AppScreen forgets a child when the child's destroyed signal
// arrives, which during AppScreen's own destruction reaches a list already gone; the
// connections are cut first.
void releaseChildren(ui::AppScreen *screen);

// For a screen's constructor: QScrollArea::setWidget marks the page's content box as
// filling its own background, which the box (drawn without a background) never does, so
// nothing would paint the page behind the content. The page frame's fill shows again.
void showPageFill(ui::AppScreen *screen);

// Opens an in-app path from a control: a tab root replaces the location, anything else
// is pushed. The page's result is not waited for.
void open(QWidget *context, const QString &path);

// Refetches a cell and completes with its new value (or its failure).
template <class T>
QCoro::Task<> refreshCell(state::Provider<T> cell)
{
    co_await providers::appContainer->refresh(cell);
}

// The refresh action of a page frame, which neither awaits nor catches it.
template <class T>
void startRefresh(state::Provider<T> cell)
{
    async::detach(refreshCell(std::move(cell)), QStringLiteral("screens"));
}

} // namespace qm::screens
