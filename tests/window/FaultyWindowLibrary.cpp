/*
 * Stands in front of the window library's CreateVeskelWND so that tests can make window creation
 * fail on demand. The function here has the same exported name, so calls from the test program
 * reach it first, and it passes them on to the real one found through the dynamic linker. One
 * shared fault setting, read at each creation, decides whether the caller gets nothing, a wrapper
 * that reports too old a version, or the real window unchanged. A test must therefore set the
 * fault before it makes the window.
 */
#include "tests/window/FaultyWindowLibrary.h"

#include "host/VeskelEx.h"

#include <dlfcn.h>
#include <memory>
#include <vector>

namespace nimbora::test {
namespace {

// Stays in force until it is set again, so a test that injects a fault has to put None back. It
// has no lock.
WindowFault TheFault = WindowFault::None;

using CreateProc = VeskelWND*(VESKEL_CDECL*)(std::int32_t, std::int32_t, std::uint32_t,
                                             std::int32_t, std::uint32_t, WNDPROC, std::uint32_t,
                                             std::int32_t);

// RTLD_NEXT searches only the objects loaded after this one; a default search could find the
// function below again and recurse without end. The lookup runs once, on the first call.
CreateProc RealCreate() {
    static const auto real = reinterpret_cast<CreateProc>(dlsym(RTLD_NEXT, "CreateVeskelWND"));
    return real;
}

// The real window behind an object of an older library: only the slots a caller uses before
// it refuses the library do anything.
class OldWindow final : public VeskelWND {
public:
    explicit OldWindow(VeskelWND* real) : real_(real) {}

    // A negative HRESULT means failure; the out pointer is left unwritten.
    HRESULT VESKEL_STDCALL QueryInterface(const TGUID&, void**) override { return -1; }
    // References are counted on the real window, so releasing the wrapper does not free the
    // wrapper itself.
    std::uint32_t VESKEL_STDCALL AddRef() override { return real_->AddRef(); }
    std::uint32_t VESKEL_STDCALL Release() override { return real_->Release(); }
    // The real handle, so that a caller that refuses this window can still destroy it.
    HWND VESKEL_STDCALL GetHandle() override { return real_->GetHandle(); }
    // The highest version that is still below the minimum, so the boundary of the check is what
    // gets tested.
    std::int32_t VESKEL_STDCALL GetVersion() override { return kMinVeskelExVersion - 1; }
    void VESKEL_STDCALL SetVisible(std::int32_t) override {}
    void VESKEL_STDCALL Redraw() override {}
    std::int32_t VESKEL_STDCALL Slot7() override { return 0; }
    void VESKEL_STDCALL SetPosition(std::int32_t, std::int32_t) override {}
    std::int32_t VESKEL_STDCALL LoadPicture(const char*) override { return 0; }
    std::int32_t VESKEL_STDCALL Slot10() override { return 0; }
    std::int32_t VESKEL_STDCALL InsertPicture(std::int32_t, std::int32_t, std::int32_t, const char*,
                                              std::int32_t, std::int32_t) override {
        return 0;
    }
    void VESKEL_STDCALL DeleteLayer(std::int32_t) override {}
    std::int32_t VESKEL_STDCALL InsertCanvas(std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                             std::int32_t, std::int32_t, std::int32_t) override {
        return 0;
    }
    std::int32_t VESKEL_STDCALL Slot14() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot15() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot16() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot17() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot18() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot19() override { return 0; }
    void VESKEL_STDCALL DrawLayerText(std::int32_t, const char*, const RECT*, HFONT, std::int32_t,
                                      std::uint32_t, std::int32_t, std::uint32_t) override {}
    std::int32_t VESKEL_STDCALL Slot21() override { return 0; }
    BOOL VESKEL_STDCALL GetLayerRect(std::int32_t, RECT*) override { return 0; }
    std::int32_t VESKEL_STDCALL Slot23() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot24() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot25() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot26() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot27() override { return 0; }
    void VESKEL_STDCALL SetLayerHint(std::int32_t, const char*) override {}
    std::int32_t VESKEL_STDCALL Slot29() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot30() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot31() override { return 0; }
    void VESKEL_STDCALL SetUserFlag(std::int32_t) override {}
    std::int32_t VESKEL_STDCALL GetUserFlag() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot34() override { return 0; }

private:
    // Borrowed: the forwarding methods may be called only while the real object lives.
    VeskelWND* real_;
};

} // namespace

// Affects later creations only; windows already made keep their behaviour.
void InjectWindowFault(WindowFault fault) {
    TheFault = fault;
}

} // namespace nimbora::test

// C linkage keeps the plain name that the lookup above asks for, and the parameters must stay in
// step with CreateProc.
extern "C" VeskelWND* VESKEL_CDECL CreateVeskelWND(std::int32_t x, std::int32_t y,
                                                   std::uint32_t hostContext, std::int32_t zOrder,
                                                   std::uint32_t flags, WNDPROC windowProc,
                                                   std::uint32_t hostContext2,
                                                   std::int32_t transparent) {
    using namespace nimbora::test;
    // Returns before the real call, so no window exists that someone would have to end.
    if (TheFault == WindowFault::NoWindow) {
        return nullptr;
    }
    VeskelWND* real =
        RealCreate()(x, y, hostContext, zOrder, flags, windowProc, hostContext2, transparent);
    // A real failure is passed on as null rather than wrapped.
    if (TheFault == WindowFault::OldVersion && real != nullptr) {
        // Its real window goes when the handle is destroyed; the test program keeps the few
        // wrappers it makes.
        static std::vector<std::unique_ptr<OldWindow>> made;
        // Growing the vector moves only the owning pointers, so wrappers handed out earlier keep
        // their addresses.
        made.push_back(std::make_unique<OldWindow>(real));
        return made.back().get();
    }
    return real;
}
