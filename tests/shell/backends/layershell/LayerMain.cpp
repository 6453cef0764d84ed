// The layer-shell tests' main: one headless sway and one pointer device for all of them.
// Where sway cannot start (not installed, no user to run it as), every test is skipped and
// says why.

#include "tests/shell/backends/layershell/LayerTest.h"

#include <cstdio>

namespace nimbora::test {
namespace {

SwayServer* swayServer = nullptr;
VirtualPointer* pointer = nullptr;
std::string missing;

} // namespace

SwayServer& Sway() {
    return *swayServer;
}

VirtualPointer& Pointer() {
    return *pointer;
}

const std::string& WhySwayIsMissing() {
    return missing;
}

} // namespace nimbora::test

int main(int argc, char** argv) {
    using namespace nimbora::test;
    ::testing::InitGoogleTest(&argc, argv);
    setenv("NO_AT_BRIDGE", "1", 1);
    SwayServer sway;
    VirtualPointer device;
    swayServer = &sway;
    pointer = &device;
    std::string error;
    if (!sway.Start(error)) {
        missing = error;
        std::fprintf(stderr, "layer-shell tests: sway cannot start here, so they are skipped: %s\n",
                     error.c_str());
    } else if (!device.Open(sway.Display(), 1280, 800, error)) {
        missing = error;
        sway.Stop();
        std::fprintf(stderr, "layer-shell tests: no pointer device, so they are skipped: %s\n",
                     error.c_str());
    }
    const int status = RUN_ALL_TESTS();
    sway.Stop();
    return status;
}
