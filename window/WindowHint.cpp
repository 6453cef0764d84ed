// The hint of a forecast window: four periods and the load time, as a plain tooltip over the
// background or drawn into the extended hint window with one small icon per period.

#include "forecast/FormatForecast.h"
#include "lang/AnsiText.h"
#include "window/TWeatherVeskelWND.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace nimbora {
namespace {

// The same Russian line in both builds.
const char* const kLoadedLine = u8"Загружено %loaded%"_cp1251;

// The small icon of period i: HintPicDY below the one before. Settings may hold any values,
// so the place is computed in 64 bits and held at the end of the range (where nothing
// shows) rather than wrapping round to the other side.
std::int32_t SmallIconY(std::int32_t y, std::int32_t step, std::int32_t i) {
    const std::int64_t place = std::int64_t{y} + std::int64_t{i} * step;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        place, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

std::string TWeatherVeskelWND::HintText() const {
    std::string text;
    for (std::size_t i = 0; i < Forecasts.Periods.size(); ++i) {
        text += FormatForecast(module_.Options.HintBlock.Format, Forecasts, Forecasts.Periods[i],
                               module_.Options.Units);
        text += '\r';
    }
    text += FormatForecast(kLoadedLine, Forecasts, Forecasts.Periods[0]);
    return text;
}

void TWeatherVeskelWND::UpdateHint() {
    TraceLog("TWeatherVeskelWND.UpdateHint");
    MainWindow->SetLayerHint(PictureIndex, HintText().c_str());
}

void TWeatherVeskelWND::UpdateHintEx() {
    TraceLog("TWeatherVeskelWND.UpdateHintEx");
    if (!module_.Options.UseExtHint || HintWindow == nullptr) {
        UpdateHint();
        return;
    }
    for (std::int32_t i = 0; i < 4; ++i) {
        HintWindow->DeleteLayer(i + 2);
        HintWindow->InsertPicture(
            i + 2, module_.Options.HintPicXY.x,
            SmallIconY(module_.Options.HintPicXY.y, module_.Options.HintPicDY, i),
            SmallIconPath(module_.Options, Forecasts.Periods[static_cast<std::size_t>(i)].Icon)
                .c_str(),
            kLayerBlend, kPictureFromFile);
    }
    HintWindow->DeleteLayer(1);
    RECT back{};
    HintWindow->GetLayerRect(0, &back);
    HintWindow->InsertCanvas(1, 0, 0, back.right, back.bottom, kLayerBlend, kCanvasClear);
    const TTextBlock& block = module_.Options.HintBlock;
    HintWindow->DrawLayerText(1, HintText().c_str(), &block.Rect, block.Font.FontHandle, 0,
                              block.Font.Color, block.Font.Effect, block.Font.EffectColor);
}

} // namespace nimbora
