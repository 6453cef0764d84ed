/*
 * Turns the default template's unit literals into value and label placeholders, each unit on its
 * own: with only the temperature unit changed, the wind and pressure literals stay.
 */
#include "forecast/DefaultTemplate.h"

#include "forecast/sparfunc.h"
#include "lang/UnitLabels.h"
#include "lang/nimbora_lang.h"

namespace nimbora {

std::string TemplateInUnits(std::string_view templateText, const TUnits& units) {
    std::string text(templateText);
    // Compared by content, so a stored template equal to the default is converted too, while one
    // differing by a byte is not.
    if (templateText != DefaultTextFormat) {
        return text;
    }
    if (units.Temp != TempUnit::Celsius) {
        ReplaceAllIn(text, DefaultTemperatureLiteral, "%temperature_max% %temperature_unit%");
    }
    if (units.Wind != WindUnit::MetresPerSecond) {
        ReplaceAllIn(text, DefaultWindLiteral, "%wind_max% %wind_unit%");
    }
    if (units.Pressure != PressureUnit::MillimetresOfMercury) {
        ReplaceAllIn(text, DefaultPressureLiteral, "%pressure_max% %pressure_unit%");
    }
    return text;
}

} // namespace nimbora
