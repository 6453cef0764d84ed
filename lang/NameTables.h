#pragma once
// The five name tables of the templates. They are language texts: the text unit that a
// build links (nimbora_lang_ru or nimbora_lang_en) defines them, in the build's code page.
//
// Threads: read-only, from any thread.

namespace nimbora {

extern const char* const WeekdayNames[7];    // by Weekday - 1, Sunday first
extern const char* const ConditionTexts[9];  // by Condition
extern const char* const DirectionNames[8];  // by WindDirection, north first, clockwise
extern const char* const TimeOfDayNames[4];  // by Tod, night first
extern const char* const PhenomenaNames[11]; // by Cloudiness and by Precipitation

} // namespace nimbora
