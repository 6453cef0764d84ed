// The cost of one refresh of a window like the forecast window, as the plug-in does it: the
// icon and text layers made again, three text blocks drawn (Cyrillic, with effects), the
// icon loaded from its file, and the window composed. Nothing is written out. The time per
// iteration is the time per redraw.

#include "host/SystemServices.h"
#include "host/VeskelEx.h"
#include "host/VeskelSDK.h"
#include "shell/backends/offscreen/OffscreenBackend.h"
#include "shell/veskelex/WindowSystem.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace nimbora::shell {
namespace {

const std::string kBack = std::string(BENCH_PICTURES) + "/back.png";
const std::string kIcon = std::string(BENCH_PICTURES) + "\\0.png";

// Three blocks as the default template fills them, in Windows-1251.
const char* const kBlocks[] = {
    "15/01 \xCF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA, \xE4\xE5\xED\xFC:",
    "\xEE\xE1\xEB\xE0\xF7\xED\xEE,\xE4\xEE\xE6\xE4\xFC, -3..+1 \xB0\x43, \xC4\xE0\xE2\xEB\xE5"
    "\xED\xE8\xE5: 745 \xEC\xEC",
    "\xC2\xEB\xE0\xE6\xED\xEE\xF1\xF2\xFC: 80%, \xC2\xE5\xF2\xE5\xF0 \xD1\xC7, 4 \xEC/\xF1",
};
const RECT kRects[] = {{44, 4, 156, 24}, {44, 26, 156, 60}, {44, 62, 156, 88}};

class ForecastWindow {
public:
    ForecastWindow() {
        WindowSystem::WithoutStarting().Start(std::make_unique<OffscreenBackend>(),
                                              ClockMode::Manual);
        window_ = CreateVeskelWND(100, 50, 0, 1, VWF_STANDARD, nullptr, 0, 0);
        window_->AddRef();
        window_->LoadPicture(kBack.c_str());
        window_->GetLayerRect(0, &back_);
        font_ = CreateFontA(-13, 0, 0, 0, 700, 0, 0, 0, 204, 0, 0, 0, 0, "DejaVu Sans");
    }
    ~ForecastWindow() {
        DeleteObject(font_);
        WindowSystem::StartedOrStandIn().Shutdown();
    }
    ForecastWindow(const ForecastWindow&) = delete;
    ForecastWindow& operator=(const ForecastWindow&) = delete;

    void Refresh() {
        window_->DeleteLayer(2);
        window_->DeleteLayer(1);
        window_->InsertCanvas(2, 0, 0, back_.right, back_.bottom, kLayerBlend, kCanvasClear);
        for (int i = 0; i < 3; ++i) {
            window_->DrawLayerText(2, kBlocks[i], &kRects[i], font_, 0, 0xFFFFFF,
                                   i == 1 ? teOutline : teShadow, 0x000000);
        }
        window_->InsertPicture(1, 8, 8, kIcon.c_str(), kLayerBlend, kPictureFromFile);
        window_->Redraw();
    }
    void Redraw() { window_->Redraw(); }

private:
    VeskelWND* window_ = nullptr;
    RECT back_{};
    HFONT font_ = nullptr;
};

void BM_Refresh(benchmark::State& state) {
    ForecastWindow window;
    for (auto _ : state) {
        window.Refresh();
    }
    state.counters["redraws"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Refresh)->Unit(benchmark::kMicrosecond);

// Composing the layers alone, as a window does when it is shown again.
void BM_ComposeOnly(benchmark::State& state) {
    ForecastWindow window;
    window.Refresh();
    for (auto _ : state) {
        window.Redraw();
    }
    state.counters["redraws"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace nimbora::shell

BENCHMARK_MAIN();
