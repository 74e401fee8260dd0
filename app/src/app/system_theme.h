#pragma once

namespace qm {

class ThemeHost;

// Tells the theme host the desktop's light or dark preference (the appearance portal's
// "color-scheme"), now and whenever it changes. Without the portal nothing is told and
// the system mode shows the light set.
void followSystemTheme(ThemeHost *host);

} // namespace qm
