#pragma once
// A window library with faults on request, in front of the real one: this test program's
// own CreateVeskelWND takes precedence over the shell library's, and hands every call on to
// it unless a fault is set. Test thread only.

namespace nimbora::test {

enum class WindowFault {
    None,
    NoWindow,   // CreateVeskelWND returns null
    OldVersion, // a real window whose object reports a version below the one required
};

// For every creation until the next call.
void InjectWindowFault(WindowFault fault);

} // namespace nimbora::test
