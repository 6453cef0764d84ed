// Creation, refresh and destruction of a forecast window.

#include "window/TWeatherVeskelWND.h"

#include "forecast/FormatForecast.h"
#include "forecast/ParseForecasts.h"
#include "forecast/Units.h"
#include "forecast/sparfunc.h"
#include "lang/AnsiText.h"
#include "lang/nimbora_lang.h"
#include "net/FeedURL.h"
#include "net/ServerName.h"
#include "window/DetailAddress.h"
#include "window/LoadFailure.h"
#include "window/ShowError.h"
#include "window/TUpdateTHread.h"
#include "window/WallClock.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <sys/stat.h>

namespace nimbora {
namespace {

std::uint32_t CreationFlags(const TOptions& options) {
    std::uint32_t flags = options.ZOrder == 0 ? VWF_STANDARD | VWF_DESKTOP : VWF_STANDARD;
    switch (options.FixationMode) {
    case 1:
        flags |= VWF_LOCKED;
        break;
    case 2:
        flags |= VWF_HIDEONHOVER;
        break;
    case 3:
        flags |= VWF_GHOST;
        break;
    default:
        break;
    }
    return flags;
}

// Ends a window object the way its owner must: through its handle. A handle that the shell
// has ended already took its object with it, so only the handle is looked at then.
void DestroyVeskelWindow(VeskelWND*& window, HWND& handle) {
    if (window != nullptr && IsWindow(handle)) {
        DestroyWindow(handle);
    }
    window = nullptr;
    handle = nullptr;
}

// The hint's place under the window; a position at the end of the range stays inside it.
std::int32_t BelowWindow(std::int32_t y, std::int32_t height) {
    const std::int64_t below = static_cast<std::int64_t>(y) + height;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        below, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

} // namespace

// "\" separates folders as "/" does, so that the check and the picture agree about a path
// written either way.
bool HintPictureExists(const char* path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    struct stat info {};
    return ::stat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TWeatherVeskelWND::TWeatherVeskelWND(TModuleState& module, TWindowGroup& group, std::int32_t x,
                                     std::int32_t y, std::int32_t townId)
    : module_(module), group_(group) {
    const THostInfo& hostInfo = module_.HostInfo;
    const std::uint32_t flags = CreationFlags(module_.Options);
    MainWindow =
        CreateVeskelWND(x, y, hostInfo.HostContext, module_.Options.ZOrder, flags, &WindowProcThunk,
                        hostInfo.HostContext, module_.Options.Transparent);
    if (MainWindow == nullptr) {
        throw TWindowError("Veskel window wasn't created");
    }
    MainWindow->AddRef();
    mainHandle_ = MainWindow->GetHandle();
    try {
        if (MainWindow->GetVersion() < kMinVeskelExVersion) {
            throw TWindowError("old version of VeskelEx.dll! Please update Veskel");
        }
        PictureIndex = MainWindow->LoadPicture(module_.Options.BackPic);
        if (PictureIndex < 0) {
            throw TWindowError(std::string("Picture is not found!\rfile: ") +
                               module_.Options.BackPic);
        }
        SetWindowLongPtrA(mainHandle_, GWL_USERDATA, reinterpret_cast<LONG_PTR>(this));
        IconLayer = PictureIndex + 1;
        TextLayer = PictureIndex + 2;
        TownID = townId;
        // The template comes from the build's table and holds one "%d". The page cannot see
        // the store, so the address says which units the window shows.
        DetailURL = DetailAddress(module_.Options.DetailsURL, townId, FeedServiceOverride());
        DetailURL += (DetailURL.find('?') == std::string::npos ? "?units=" : "&units=") +
                     UnitsQueryText(module_.Options.Units);
        HostWindow = hostInfo.HostWindow;
        ModuleName = hostInfo.ModuleEntry ? hostInfo.ModuleEntry->ModuleName : nullptr;

        if (module_.Options.UseExtHint) {
            RECT back{};
            MainWindow->GetLayerRect(0, &back);
            HintWindow = CreateVeskelWND(x, BelowWindow(y, back.bottom), hostInfo.HostContext,
                                         module_.Options.ZOrder, flags, nullptr,
                                         hostInfo.HostContext, module_.Options.Transparent);
            if (HintWindow != nullptr) {
                HintWindow->AddRef();
                hintHandle_ = HintWindow->GetHandle();
                HintWindow->LoadPicture(module_.Options.HintBAck);
            }
            TraceLog(u8"Используем расширенный хинт"_cp1251);
        } else {
            TraceLog(u8"Используем обычный хинт"_cp1251);
        }
    } catch (...) {
        ReleaseWindows();
        throw;
    }
}

TWeatherVeskelWND::~TWeatherVeskelWND() {
    ReleaseWindows();
    // A running refresh has nowhere to go now: wait for it and drop what it brings.
    UpdateThread.reset();
}

void TWeatherVeskelWND::ReleaseWindows() {
    if (MainWindow != nullptr && IsWindow(mainHandle_)) {
        SetWindowLongPtrA(mainHandle_, GWL_USERDATA, 0);
    }
    DestroyVeskelWindow(MainWindow, mainHandle_);
    DestroyVeskelWindow(HintWindow, hintHandle_);
}

void TWeatherVeskelWND::UpdateForecast() {
    if (UpdateThread) {
        return; // the running refresh delivers its result
    }
    MainWindow->DeleteLayer(IconLayer);
    IconLayer = MainWindow->InsertPicture(
        IconLayer, module_.Options.PicXY.x, module_.Options.PicXY.y,
        LoadingIconPath(module_.Options).c_str(), kLayerBlend, kPictureFromFile);
    MainWindow->Redraw();
    // The download runs on a refresh thread whichever hint is in use: the user-interface
    // thread never waits on the network.
    try {
        UpdateThread = std::make_unique<TUpdateTHread>(TownID, module_.DownloadParams,
                                                       module_.DownloadCancel, mainHandle_);
    } catch (...) {
        // No thread to be had: the refresh fails as a failed download would, and the next
        // one tries again.
        UpdateThread.reset();
        ApplyForecast({});
    }
}

void TWeatherVeskelWND::AfterLoad() {
    TraceLog("TWeatherVeskelWND.AfterLoad");
    if (!UpdateThread) {
        return;
    }
    std::unique_ptr<TUpdateTHread> thread = std::move(UpdateThread);
    thread->WaitFor();
    // A failed download says nothing about the cache.
    if (thread->Result.Fresh || !thread->Result.CacheProblem.empty()) {
        ReportCacheProblem(thread->Result.CacheProblem);
    }
    ApplyForecast(thread->Result);
}

void TWeatherVeskelWND::ReportCacheProblem(const std::string& problem) {
    if (!problem.empty() && problem != reportedCacheProblem_) {
        TraceLog(problem.c_str()); // the feed is shown all the same, but not kept
    }
    reportedCacheProblem_ = problem;
}

void TWeatherVeskelWND::OpenURL() {
    const auto opened = reinterpret_cast<std::intptr_t>(
        ShellExecuteA(nullptr, "open", DetailURL.c_str(), nullptr, nullptr, SW_SHOW));
    if (opened <= 32) {
        // An autostarted widget has no terminal: only a box is seen.
        ShowError(HostWindow, ReplaceAll(NoBrowserText, "%url%", DetailURL));
    }
}

void TWeatherVeskelWND::GetWinRect(RECT& rect) const {
    rect = RECT{};
    GetWindowRect(MainWindow->GetHandle(), &rect);
}

void TWeatherVeskelWND::ApplyForecast(const TForecastText& result) {
    if (result.Fresh) {
        retry_.Succeeded();
    } else {
        retry_.Failed(GetTickCount());
    }
    const std::string& text = result.Text;
    try {
        const bool parsed = ParseForecasts(text, result.Loaded, Forecasts);
        if (!parsed) {
            throw TWindowError(LoadErrorText);
        }
        RECT back{};
        MainWindow->GetLayerRect(0, &back);
        MainWindow->DeleteLayer(TextLayer);
        MainWindow->DeleteLayer(IconLayer);
        TextLayer = MainWindow->InsertCanvas(TextLayer, 0, 0, back.right, back.bottom, kLayerBlend,
                                             kCanvasClear);
        DrawTextBlock(module_.Options.TextBlock0);
        DrawTextBlock(module_.Options.TextBlock1);
        DrawTextBlock(module_.Options.TextBlock2);
        UpdateHintEx();
        IconLayer =
            MainWindow->InsertPicture(IconLayer, module_.Options.PicXY.x, module_.Options.PicXY.y,
                                      IconPath(module_.Options, DisplayedPeriod().Icon).c_str(),
                                      kLayerBlend, kPictureFromFile);
        MainWindow->Redraw();
    } catch (const std::exception& failure) {
        DrawFailure(failure.what());
        ShowFailureHint(LoadFailureHint(result, TownID, FailureAddress(), NextTryText()));
    } catch (...) {
        DrawFailure(LoadErrorText);
        ShowFailureHint(LoadFailureHint(result, TownID, FailureAddress(), NextTryText()));
    }
}

std::string TWeatherVeskelWND::FailureAddress() const {
    const std::string& proxy = module_.DownloadParams.ProxyAddress;
    return proxy.empty() ? GetServerName(FeedURL(TownID)) : proxy;
}

std::string TWeatherVeskelWND::NextTryText() const {
    const std::uint32_t left = retry_.WaitLeft(GetTickCount()).value_or(0);
    return LocalClockText(WallMilliseconds() + left);
}

void TWeatherVeskelWND::ShowFailureHint(const std::string& text) {
    if (!module_.Options.UseExtHint || HintWindow == nullptr) {
        MainWindow->SetLayerHint(PictureIndex, text.c_str());
        return;
    }
    // The period icons would speak of a forecast there is none of.
    for (std::int32_t i = 0; i < 4; ++i) {
        HintWindow->DeleteLayer(i + 2);
    }
    HintWindow->DeleteLayer(1);
    RECT back{};
    HintWindow->GetLayerRect(0, &back);
    HintWindow->InsertCanvas(1, 0, 0, back.right, back.bottom, kLayerBlend, kCanvasClear);
    const TTextBlock& block = module_.Options.HintBlock;
    HintWindow->DrawLayerText(1, text.c_str(), &block.Rect, block.Font.FontHandle, 0,
                              block.Font.Color, block.Font.Effect, block.Font.EffectColor);
}

void TWeatherVeskelWND::DrawFailure(const char* message) {
    const TTextBlock& block = module_.Options.TextBlock0;
    MainWindow->DrawLayerText(TextLayer, message, &block.Rect, block.Font.FontHandle, 0,
                              block.Font.Color, 0, 0);
}

const TForecast& TWeatherVeskelWND::DisplayedPeriod() const {
    // A feed without a day period still shows a forecast: its first period.
    const TForecast* day = Forecasts.DayForecast();
    return day != nullptr ? *day : Forecasts.Periods[0];
}

void TWeatherVeskelWND::DrawTextBlock(const TTextBlock& block) {
    const std::string text =
        FormatForecast(block.Format, Forecasts, DisplayedPeriod(), module_.Options.Units);
    MainWindow->DrawLayerText(TextLayer, text.c_str(), &block.Rect, block.Font.FontHandle, 0,
                              block.Font.Color, block.Font.Effect, block.Font.EffectColor);
}

LRESULT VESKEL_STDCALL TWeatherVeskelWND::WindowProcThunk(HWND window, UINT message, WPARAM wParam,
                                                          LPARAM lParam) {
    auto* self = reinterpret_cast<TWeatherVeskelWND*>(GetWindowLongPtrA(window, GWL_USERDATA));
    if (self == nullptr) {
        return 0;
    }
    if (message == kUpdateDoneMessage) {
        // Only the completion of this window's running refresh counts.
        if (self->UpdateThread && reinterpret_cast<WPARAM>(self->UpdateThread.get()) == wParam) {
            self->AfterLoad();
        }
        return 0;
    }
    return self->WindowProc(window, message, wParam, lParam);
}

} // namespace nimbora
