/*
 * Gives the desktop frame a factory for the card, so installing builds no widget yet.
 */
#include "app/desktop_frame.h"
#include "desktop/update_card.h"

namespace qm {

void UpdateCard::installInSidebar()
{
    DesktopFrame::setUpdateCardFactory([] { return new UpdateCard(QMargins(12, 0, 12, 8)); });
}

} // namespace qm
