#pragma once
// The plug-in's settings as read once at start.
//
// Threads: the user-interface thread only: written when the module starts (positions also as
// windows move, HoverTracking on hover), read by the windows. Refresh threads never read it.

#include "host/Platform.h"
#include "host/VeskelSDK.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimbora {

// Section of the store that holds every setting.
inline constexpr const char* SectionName = "Nimbora";

// Buffer sizes the store is read with.
inline constexpr std::int32_t kPathBufferSize = 261;
inline constexpr std::int32_t kFormatBufferSize = 201;
inline constexpr std::int32_t kProxyBufferSize = 101;

struct TTextBlock {
    TCfgFont Font;      // FontHandle set; Color and EffectColor in drawing order
    std::string Format; // text template
    RECT Rect;          // left, top, right, bottom in window coordinates
};

using TModuleProc = void (*)();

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
    TModuleProc OnEndMove;
    TModuleProc OnOpenAll;
    TModuleProc OnUpdateAll;
    bool UseExtHint;
};

extern TOptions Options;

// Town slots 1 to 5 live at indices 0 to 4.
inline constexpr int kTownSlots = 5;
extern std::array<std::int32_t, kTownSlots> TownIDs;
extern std::array<POINT, kTownSlots> WindowPositions;
// Hover and leave notification has been asked for and not yet answered (one for all windows).
extern bool HoverTracking;

// "X" for slot 1, "X3" for slot 3.
std::string KeyName(std::string_view base, std::int32_t slot);

// Reads every setting from the store of HostInfo into Options, TownIDs, WindowPositions and
// the proxy fields of DownloadParams; moves a clear proxy password into scrambled storage.
void ReadOptions();

void ReadTextBlock(const char* formatKey, const char* fontKey, const char* rectKey,
                   TTextBlock& block);

// Back to the state of a freshly loaded module.
void ResetOptions();

} // namespace nimbora
