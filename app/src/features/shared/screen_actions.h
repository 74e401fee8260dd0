#pragma once
#include "core/async.h"
#include "core/navigation.h"
#include "core/state/app_container.h"
#include "core/state/provider.h"
#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

// The small moves every screen makes: open a path, refresh its cells.
namespace qm::screens {

// The one way screens navigate: the navigation interface's calls, spelled as screens'
// moves (`screens::open`, `go`, `replace`, `closePage`, `location`).
using navigation::closePage;
using navigation::go;
using navigation::location;
using navigation::open;
using navigation::replace;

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
