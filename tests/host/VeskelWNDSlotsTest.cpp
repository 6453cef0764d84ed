// The shell calls a window object through its function table by slot number, object first.
// A fake object that records which of its functions ran, called through the table the way
// the shell's callers do, shows that the declaration order gives every function its slot.

#include "host/VeskelEx.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace nimbora {
namespace {

// What the latest call left behind: its slot and the arguments after the object. Slot starts at
// -1, which no function records, so a call that never arrived cannot pass for slot 0.
struct Call {
    int Slot = -1;
    std::vector<std::intptr_t> Args;
};

// Turns arguments of mixed types into one comparable list, used both for recording and for the
// expected values. Pointers are kept as addresses, so a text matches only if the very same pointer
// arrives, not an equal copy.
template <typename... A>
std::vector<std::intptr_t> Args(A... args) {
    // The C-style cast is needed because A may be an integer or a pointer: static_cast refuses the
    // pointers, and reinterpret_cast refuses integers of another width.
    return {(std::intptr_t)(args)...};
}

// Each override records a slot number written by hand, and the test compares it with the slot it
// called. The order of the overrides here has no effect on the table; the order of declaration in
// VeskelWND decides it, so moving a function there makes a call land on another number.
class FakeWindow final : public VeskelWND {
public:
    Call Last;

    // Hands back the first field of iid as the result, so 0x1234 returning to the caller shows
    // that the reference was readable and not merely passed on. The object pointer is recorded but
    // not written through.
    HRESULT VESKEL_STDCALL QueryInterface(const TGUID& iid, void** object) override {
        return Record(0, static_cast<HRESULT>(iid.Data1), &iid, object);
    }
    // Fixed answers without any counting: the fake lives on the test's stack and must not be
    // deleted by Release. The values 2 and 1 differ so that swapped slots show in the result too.
    std::uint32_t VESKEL_STDCALL AddRef() override { return Record(1, 2u); }
    std::uint32_t VESKEL_STDCALL Release() override { return Record(2, 1u); }
    HWND VESKEL_STDCALL GetHandle() override { return Record(3, reinterpret_cast<HWND>(this)); }
    std::int32_t VESKEL_STDCALL GetVersion() override { return Record(4, 19200); }
    // Functions that return nothing still pass a 0 to Record, which needs a result to deduce its
    // type; the value is dropped.
    void VESKEL_STDCALL SetVisible(std::int32_t visible) override { Record(5, 0, visible); }
    void VESKEL_STDCALL Redraw() override { Record(6, 0); }
    std::int32_t VESKEL_STDCALL Slot7() override { return Record(7, 7); }
    void VESKEL_STDCALL SetPosition(std::int32_t x, std::int32_t y) override { Record(8, 0, x, y); }
    // Returns ten times its slot, 90 for slot 9, to stand apart from the SlotN functions, which
    // return the bare number.
    std::int32_t VESKEL_STDCALL LoadPicture(const char* path) override {
        return Record(9, 90, path);
    }
    std::int32_t VESKEL_STDCALL Slot10() override { return Record(10, 10); }
    std::int32_t VESKEL_STDCALL InsertPicture(std::int32_t index, std::int32_t x, std::int32_t y,
                                              const char* path, std::int32_t blend,
                                              std::int32_t source) override {
        return Record(11, 110, index, x, y, path, blend, source);
    }
    void VESKEL_STDCALL DeleteLayer(std::int32_t index) override { Record(12, 0, index); }
    std::int32_t VESKEL_STDCALL InsertCanvas(std::int32_t index, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height,
                                             std::int32_t blend, std::int32_t clear) override {
        return Record(13, 130, index, x, y, width, height, blend, clear);
    }
    std::int32_t VESKEL_STDCALL Slot14() override { return Record(14, 14); }
    std::int32_t VESKEL_STDCALL Slot15() override { return Record(15, 15); }
    std::int32_t VESKEL_STDCALL Slot16() override { return Record(16, 16); }
    std::int32_t VESKEL_STDCALL Slot17() override { return Record(17, 17); }
    std::int32_t VESKEL_STDCALL Slot18() override { return Record(18, 18); }
    std::int32_t VESKEL_STDCALL Slot19() override { return Record(19, 19); }
    // The longest argument list here, with pointers between 32-bit values, so an argument that is
    // dropped or shifted changes the recorded list.
    void VESKEL_STDCALL DrawLayerText(std::int32_t layer, const char* text, const RECT* rect,
                                      HFONT font, std::int32_t reserved, std::uint32_t color,
                                      std::int32_t effect, std::uint32_t effectColor) override {
        Record(20, 0, layer, text, rect, font, reserved, color, effect, effectColor);
    }
    std::int32_t VESKEL_STDCALL Slot21() override { return Record(21, 21); }
    // Fills the caller's rectangle before recording, so the test can also see that writing through
    // the pointer works.
    BOOL VESKEL_STDCALL GetLayerRect(std::int32_t index, RECT* rect) override {
        *rect = RECT{1, 2, 30, 40};
        return Record(22, 1, index, rect);
    }
    std::int32_t VESKEL_STDCALL Slot23() override { return Record(23, 23); }
    std::int32_t VESKEL_STDCALL Slot24() override { return Record(24, 24); }
    std::int32_t VESKEL_STDCALL Slot25() override { return Record(25, 25); }
    std::int32_t VESKEL_STDCALL Slot26() override { return Record(26, 26); }
    std::int32_t VESKEL_STDCALL Slot27() override { return Record(27, 27); }
    void VESKEL_STDCALL SetLayerHint(std::int32_t index, const char* text) override {
        Record(28, 0, index, text);
    }
    std::int32_t VESKEL_STDCALL Slot29() override { return Record(29, 29); }
    std::int32_t VESKEL_STDCALL Slot30() override { return Record(30, 30); }
    std::int32_t VESKEL_STDCALL Slot31() override { return Record(31, 31); }
    void VESKEL_STDCALL SetUserFlag(std::int32_t value) override { Record(32, 0, value); }
    // Not linked to SetUserFlag: it gives 330 whatever was set, since only the slot matters here.
    std::int32_t VESKEL_STDCALL GetUserFlag() override { return Record(33, 330); }
    std::int32_t VESKEL_STDCALL Slot34() override { return Record(34, 34); }

private:
    // Overwrites Last, so only the newest call can be inspected. R is deduced from result, which
    // is why the callers pass a value of their own return type, such as 2u for an unsigned one.
    template <typename R, typename... A>
    R Record(int slot, R result, A... args) {
        Last = Call{slot, Args(args...)};
        return result;
    }
};

// Calls slot n of the object's table with the object first, as the shell's callers do.
template <typename R, typename... A>
R CallSlot(VeskelWND* object, int slot, A... args) {
    using AnyFunction = void (*)();
    using Function = R(VESKEL_STDCALL*)(VeskelWND*, A...);
    // Relies on the object's first word being the pointer to its function table, as in the usual
    // C++ ABIs.
    AnyFunction* table = *reinterpret_cast<AnyFunction**>(object);
    // A comes from the arguments as written at the call, and nothing checks it against the
    // declaration. The caller must therefore choose matching types, such as a u suffix for a
    // colour, or a pointer where the function takes a reference.
    return reinterpret_cast<Function>(table[slot])(object, args...);
}

// Calls each slot by number, then compares the result, the slot recorded and the arguments
// recorded with the row's expectations.
TEST(VeskelWND, EverySlotReachesItsFunctionWithItsArguments) {
    FakeWindow fake;
    // The conversion to the base comes first because CallSlot reads the table through a VeskelWND
    // pointer.
    VeskelWND* object = &fake;
    const TGUID iid{0x1234, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    void* out = nullptr;
    const char* path = "icons\\9.png";
    const char* text = "text\rline two";
    RECT rect{60, 25, 179, 89};
    // Only a recognisable non-null value: the handle is recorded and compared, never used as a
    // font.
    const HFONT font = reinterpret_cast<HFONT>(&rect);

    struct Case {
        int Slot;
        // Wraps calls of different signatures as one type; results are widened to intptr_t so that
        // handles fit as well.
        std::function<std::intptr_t()> Call;
        std::intptr_t Result;
        std::vector<std::intptr_t> Args;
    };
    // Builds the row for a function without arguments that returns its own slot number. The inner
    // lambda copies slot because it runs later, when the parameter is gone; object may stay a
    // reference, as it lives as long as the test.
    const auto noArgs = [&](int slot) {
        return Case{slot, [&, slot] { return CallSlot<std::int32_t>(object, slot); }, slot, {}};
    };
    const Case cases[] = {
        {0, [&] { return CallSlot<HRESULT>(object, 0, &iid, &out); }, 0x1234, Args(&iid, &out)},
        {1, [&] { return std::intptr_t(CallSlot<std::uint32_t>(object, 1)); }, 2, {}},
        {2, [&] { return std::intptr_t(CallSlot<std::uint32_t>(object, 2)); }, 1, {}},
        {3, [&] { return std::intptr_t(CallSlot<HWND>(object, 3)); }, std::intptr_t(&fake), {}},
        {4, [&] { return CallSlot<std::int32_t>(object, 4); }, 19200, {}},
        {5, [&] { return CallSlot<void>(object, 5, 1), 0; }, 0, Args(1)},
        {6, [&] { return CallSlot<void>(object, 6), 0; }, 0, {}},
        noArgs(7),
        {8, [&] { return CallSlot<void>(object, 8, -100, 250), 0; }, 0, Args(-100, 250)},
        {9, [&] { return CallSlot<std::int32_t>(object, 9, path); }, 90, Args(path)},
        noArgs(10),
        {11, [&] { return CallSlot<std::int32_t>(object, 11, 1, 5, 20, path, 4, 0); }, 110,
         Args(1, 5, 20, path, 4, 0)},
        {12, [&] { return CallSlot<void>(object, 12, 3), 0; }, 0, Args(3)},
        {13, [&] { return CallSlot<std::int32_t>(object, 13, 2, 0, 0, 180, 90, 4, 1); }, 130,
         Args(2, 0, 0, 180, 90, 4, 1)},
        noArgs(14),
        noArgs(15),
        noArgs(16),
        noArgs(17),
        noArgs(18),
        noArgs(19),
        {20,
         [&] {
             // The comma expression gives a void call the value 0, which the row then expects as
             // its result.
             return CallSlot<void>(object, 20, 2, text, &rect, font, 0, 0x00112233u, 2,
                                   0x00FFFFFFu),
                    0;
         },
         0, Args(2, text, &rect, font, 0, 0x00112233u, 2, 0x00FFFFFFu)},
        noArgs(21),
        {22, [&] { return std::intptr_t(CallSlot<BOOL>(object, 22, 1, &rect)); }, 1,
         Args(1, &rect)},
        noArgs(23),
        noArgs(24),
        noArgs(25),
        noArgs(26),
        noArgs(27),
        {28, [&] { return CallSlot<void>(object, 28, 1, text), 0; }, 0, Args(1, text)},
        noArgs(29),
        noArgs(30),
        noArgs(31),
        {32, [&] { return CallSlot<void>(object, 32, 77), 0; }, 0, Args(77)},
        {33, [&] { return CallSlot<std::int32_t>(object, 33); }, 330, {}},
        noArgs(34),
    };
    // Slots 0 to 34 make 35 rows, so a function added to the table needs a row and a new count
    // here.
    ASSERT_EQ(std::size(cases), 35u);
    for (const Case& c : cases) {
        // Clears the previous row's record; otherwise a call that reached no recording function
        // would be judged by old data.
        fake.Last = Call{};
        // This line makes the call, so it has to come before the two checks that read Last.
        EXPECT_EQ(c.Call(), c.Result) << "slot " << c.Slot;
        EXPECT_EQ(fake.Last.Slot, c.Slot) << "slot " << c.Slot;
        EXPECT_EQ(fake.Last.Args, c.Args) << "slot " << c.Slot;
    }
    // The rectangle started with 179 on its right side; 30 is what the fake wrote during the row
    // for slot 22.
    EXPECT_EQ(rect.right, 30) << "GetLayerRect's rectangle reaches the caller";
}

} // namespace
} // namespace nimbora
