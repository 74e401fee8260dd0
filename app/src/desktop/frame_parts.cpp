/*
 * Registers the factory that creates the desktop bridge with the app's link callback, and installs
 * the sidebar's update card.
 */
#include "desktop/frame_parts.h"
#include "app/app.h"
#include "desktop/desktop_bridge.h"
#include "desktop/update_card.h"

namespace qm::desktop {

void installFrameParts()
{
    QuillmorApp::setBridgeFactory([](QWidget *gate, QuillmorApp::OpenCallback open) -> QWidget * {
        return new DesktopBridge(gate, [open](QString link) { open(link); });
    });
    UpdateCard::installInSidebar();
}

} // namespace qm::desktop
