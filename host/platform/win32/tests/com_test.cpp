#include "mini_test.h"
#include "platform.h"

#include <objbase.h>

#include <thread>

namespace {

// The apartment this thread lives in, or -1 when COM is not initialised on it.
int apartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    if (FAILED(CoGetApartmentType(&type, &qualifier)))
        return -1;
    return type == APTTYPE_MAINSTA ? APTTYPE_STA : type;
}

template <class F>
void onNewThread(F body)
{
    std::thread thread(body);
    thread.join();
}

} // namespace

TEST("the GUI thread enters a single-threaded apartment")
{
    onNewThread([] {
        CHECK_EQ(apartment(), -1);
        CHECK(host::platform::initComApartment());
        CHECK_EQ(apartment(), int(APTTYPE_STA));
        // Already initialised: S_FALSE, still a success, balanced by its own uninit.
        CHECK(host::platform::initComApartment());
        host::platform::uninitComApartment();
        CHECK_EQ(apartment(), int(APTTYPE_STA));
        host::platform::uninitComApartment();
        CHECK_EQ(apartment(), -1);
    });
}

TEST("a thread already in the multi-threaded apartment reports failure")
{
    onNewThread([] {
        REQUIRE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        CHECK(!host::platform::initComApartment());
        // The failed call is not balanced: the thread's own apartment stays.
        host::platform::uninitComApartment();
        CHECK_EQ(apartment(), int(APTTYPE_MTA));
        CoUninitialize();
        CHECK_EQ(apartment(), -1);
    });
}

TEST("an uninit without init changes nothing")
{
    onNewThread([] {
        host::platform::uninitComApartment();
        CHECK_EQ(apartment(), -1);
        CHECK(host::platform::initComApartment());
        host::platform::uninitComApartment();
        host::platform::uninitComApartment();
        CHECK_EQ(apartment(), -1);
    });
}

int main() { return minitest::runAll(); }
