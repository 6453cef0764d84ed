#pragma once
// The plug-in's settings record as read once at start, and the names of its store keys.
//
// Threads: the user-interface thread only: the module's TOptions is written when the module
// starts (settings/ModuleState.h), then read by the windows. Refresh threads never read it.

#include "base/store/StoreContract.h"
#include "forecast/Units.h"
#include "host/Platform.h"
#include "host/VeskelSDK.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora {

// Section of the store that holds every setting.
inline constexpr const char* SectionName = "Nimbora";

// Buffer sizes the store is read with: the store's limits and a terminating zero.
inline constexpr std::int32_t kPathBufferSize = store::kMaxPathBytes + 1;
inline constexpr std::int32_t kFormatBufferSize = store::kMaxTextBytes + 1;
inline constexpr std::int32_t kProxyBufferSize = store::kMaxProxyTextBytes + 1;

struct TTextBlock {
    TCfgFont Font;      // FontHandle set; Color and EffectColor in drawing order
    std::string Format; // text template
    RECT Rect;          // left, top, right, bottom in window coordinates
};

struct TOptions {
    char BackPic[kPathBufferSize];
    char HintBAck[kPathBufferSize];
    char IconFolder[kPathBufferSize];
    std::int32_t ZOrder;
    std::int32_t FixationMode;
    POINT PicXY;
    POINT HintPicXY;
    std::int32_t HintPicDY;
    TTextBlock TextBlock0;
    TTextBlock TextBlock1;
    TTextBlock TextBlock2;
    TTextBlock HintBlock;
    std::string DetailsURL; // one "%d" for the town id
    std::int32_t Transparent;
    bool SeveralTowns;
    // The windows show the extended hint: the hint background exists. The module decides it
    // once when it starts, before it makes its windows.
    bool UseExtHint;
    // The units the windows write their numbers in (TempUnit, WindUnit, PressureUnit); a
    // stored value that names no unit reads as the feed's.
    TUnits Units;
};

// Town slots 1 to 5 live at indices 0 to 4.
inline constexpr int kTownSlots = 5;

// "X" for slot 1, "X3" for slot 3.
std::string KeyName(std::string_view base, std::int32_t slot);

} // namespace nimbora
