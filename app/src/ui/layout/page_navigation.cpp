/*
 * Holds one program-wide navigation record in a function-local static, built on first use and
 * replaced whole when set.
 */
#include "ui/layout/page_navigation.h"

namespace qm::ui {

namespace {
PageNavigation &current()
{
    static PageNavigation n;
    return n;
}
} // namespace

void setPageNavigation(PageNavigation navigation) { current() = std::move(navigation); }
const PageNavigation &pageNavigation() { return current(); }

} // namespace qm::ui
