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

// No longer needed: the page frame now guards its children and paints behind its content
// itself. Kept until the screens that still call them drop the calls.
void releaseChildren(ui::AppScreen *screen);
void showPageFill(ui::AppScreen *screen);

// The one way screens navigate: through the router's links::Navigator. Without a router
// nothing happens (and it is logged).

// Opens an in-app path from a control: a tab root replaces the location, anything else
// is pushed. The page's result is not waited for.
void open(QWidget *context, const QString &path);
// Replaces the whole location with the path's pages (a branch of the tab shell included).
void go(const QString &path);
// Closes the context's top page and opens the path in its place (goes to it when nothing
// can close).
void replace(QWidget *context, const QString &path);
// Closes the context's top page; goes to `fallback` when nothing can close.
void backOr(QWidget *context, const QString &fallback);
// The location (path and query) the context's router stands on; "" without a router.
QString location(const QWidget *context);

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
