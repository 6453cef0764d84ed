#pragma once
// The settings table from which the shell builds its dialog for the plug-in: static data of
// the build, ready before any call, read by any thread.

#include "host/VeskelSDK.h"

namespace nimbora {

inline constexpr int kSettingItemCount = 53;

// Every row: key and kind (the same in both builds), the build's caption, and for the lists
// their choices. The first 48 rows are the plug-in's classic table; the unit rows follow.
extern const TSettingItem SettingItems[kSettingItemCount];

// The choices of the lists "Details", "ZOrder" and "FixationMode", in the build's language.
extern const char* const DetailsChoices[5];
extern const char* const ZOrderChoices[3];
extern const char* const FixationChoices[4];
// The choices of the unit lists "TempUnit", "WindUnit" and "PressureUnit", each with an
// example of the same weather in the feed's unit and its own ("°F (4 °C / 39 °F)";
// forecast/Units.h holds the units).
extern const char* const TempUnitChoices[2];
extern const char* const WindUnitChoices[4];
extern const char* const PressureUnitChoices[3];

} // namespace nimbora
