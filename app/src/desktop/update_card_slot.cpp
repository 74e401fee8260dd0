#include "app/desktop_frame.h"
#include "desktop/update_card.h"

namespace qm {

void UpdateCard::installInSidebar()
{
    // The sidebar's slot gives the card its margin.
    DesktopFrame::setUpdateCardFactory([] { return new UpdateCard(QMargins()); });
}

} // namespace qm
