#pragma once
// The settings table from which the shell builds its dialog for the plug-in.

#include "host/VeskelSDK.h"

namespace nimbora {

inline constexpr int kSettingItemCount = 48;

extern TSettingItem SettingItems[kSettingItemCount];

// Fills every row: keys, kinds, the build's captions, and the three lists with their choices.
void FillSettingItems();

} // namespace nimbora
