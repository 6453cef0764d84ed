#pragma once
// The unit labels of the templates ("%temperature_unit%", "%wind_unit%", "%pressure_unit%")
// and the unit literals of DefaultTextFormat, in the build's language and code page. Defined
// by the text unit the build links (nimbora_lang_ru or nimbora_lang_en).
//
// Threads: read-only, from any thread.

namespace nimbora {

// By the stored value of TempUnit, WindUnit and PressureUnit (forecast/Units.h).
extern const char* const TemperatureUnitLabels[2]; // °C, °F
extern const char* const WindUnitLabels[4];        // m/s, km/h, mph, knots
extern const char* const PressureUnitLabels[3];    // mm Hg, hPa, inHg

// Where DefaultTextFormat writes a unit, each with the placeholder of the number it follows
// ("%temperature_max% °C"), so that each occurs there once and nowhere else.
extern const char* const DefaultTemperatureLiteral;
extern const char* const DefaultWindLiteral;
extern const char* const DefaultPressureLiteral;

} // namespace nimbora
