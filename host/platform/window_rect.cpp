/*
 * Scales a rectangle given at 96 dpi, dropping fractions: 10 at 120 dpi becomes 12.
 */
#include "platform.h"

namespace host::platform {

WindowRect scaleWindowRect(unsigned dpi, int x, int y, int width, int height)
{
    const double scale = static_cast<double>(dpi) / 96.0;
    auto s = [scale](int v) { return static_cast<int>(v * scale); };
    return {s(x), s(y), s(width), s(height)};
}

} // namespace host::platform
