// The GUI thread's COM apartment.
#include "../platform.h"

#include <objbase.h>

namespace host::platform {

namespace {
// Successful initialisations of this thread not yet balanced: a failed one (the thread
// already lives in another apartment) must not be balanced, or it would end that apartment.
thread_local int comInitCount = 0;
} // namespace

bool initComApartment()
{
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: the thread already was in a single-threaded apartment.
    if (FAILED(hr))
        return false;
    ++comInitCount;
    return true;
}

void uninitComApartment()
{
    if (comInitCount == 0)
        return;
    --comInitCount;
    CoUninitialize();
}

} // namespace host::platform
