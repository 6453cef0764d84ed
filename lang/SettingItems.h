#pragma once
// The settings table from which the shell builds its dialog for the plug-in: static data of
// the build, ready before any call, read by any thread.

#include "host/VeskelSDK.h"

namespace nimbora {

inline constexpr int kSettingItemCount = 48;

// Every row: key and kind (the same in both builds), the build's caption, and for the three
// lists their choices.
extern const TSettingItem SettingItems[kSettingItemCount];

// The choices of the lists "Details", "ZOrder" and "FixationMode", in the build's language.
extern const char* const DetailsChoices[5];
extern const char* const ZOrderChoices[3];
extern const char* const FixationChoices[4];

} // namespace nimbora
