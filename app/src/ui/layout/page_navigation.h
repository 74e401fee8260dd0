#pragma once
#include <functional>

class QWidget;

namespace qm::ui {

// What a page frame needs of the navigator that shows it; the router fills it in.
// `canPop`: there is a page below this one in its stack. `maybePop`: close the page if
// it allows it.
struct PageNavigation {
    std::function<bool(const QWidget *page)> canPop;
    std::function<void(QWidget *page)> maybePop;
};
void setPageNavigation(PageNavigation navigation);
const PageNavigation &pageNavigation();

} // namespace qm::ui
