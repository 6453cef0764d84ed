#pragma once
// The window object behind VeskelWND: its layers, composed image, hints and user flag. It
// belongs to its window handle: DestroyWindow ends it, and so does the last Release.
//
// The background (LoadPicture) is layer 0 and gives the window its size. DrawLayerText takes
// its rectangle in window coordinates and draws into the layer's own image. The image is
// composed on Redraw and when the window is shown; a change to the layers without Redraw
// (a picture, canvas or text added, a layer deleted) is composed by the window system when
// its loop is idle (WindowSystem::MarkDirty), so that what was drawn always shows.
// DrawLayerText onto an index that holds no layer makes a transparent canvas of the window's
// size there first, so that a text drawn before its canvas exists still shows.
// On a HiDPI screen (Backend::DeviceScale above 1) canvases and the composed image hold the
// screen's device pixels, so that text is sharp; sizes and places stay in the plug-in's units.
//
// Threads: the user-interface thread only, as for every VeskelWND call.

#include "host/VeskelEx.h"
#include "shell/veskelex/Backend.h"
#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/LayerStack.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nimbora::shell {

// What GetVersion reports.
constexpr std::int32_t kVeskelExVersion = 19300;
// Largest canvas side; a larger request makes an empty layer.
constexpr int kMaxCanvasSide = 16384;
// Longest hint text kept.
constexpr std::size_t kMaxHintBytes = 64 * 1024;

class SkinnedWindow final : public VeskelWND {
public:
    SkinnedWindow(std::uint32_t flags, std::int32_t zOrder, std::int32_t transparent);
    SkinnedWindow(const SkinnedWindow&) = delete;
    SkinnedWindow& operator=(const SkinnedWindow&) = delete;
    ~SkinnedWindow() = default;

    void Attach(HWND handle) { handle_ = handle; }
    // Composes the layers into the image and hands it to the backend: the window system's
    // painting of changed windows.
    void Paint() { Compose(); }

    HRESULT VESKEL_STDCALL QueryInterface(const TGUID& iid, void** object) override;
    std::uint32_t VESKEL_STDCALL AddRef() override;
    std::uint32_t VESKEL_STDCALL Release() override;
    HWND VESKEL_STDCALL GetHandle() override;
    std::int32_t VESKEL_STDCALL GetVersion() override;
    void VESKEL_STDCALL SetVisible(std::int32_t visible) override;
    void VESKEL_STDCALL Redraw() override;
    std::int32_t VESKEL_STDCALL Slot7() override { return 0; }
    void VESKEL_STDCALL SetPosition(std::int32_t x, std::int32_t y) override;
    std::int32_t VESKEL_STDCALL LoadPicture(const char* path) override;
    std::int32_t VESKEL_STDCALL Slot10() override { return 0; }
    std::int32_t VESKEL_STDCALL InsertPicture(std::int32_t index, std::int32_t x, std::int32_t y,
                                              const char* path, std::int32_t blend,
                                              std::int32_t source) override;
    void VESKEL_STDCALL DeleteLayer(std::int32_t index) override;
    std::int32_t VESKEL_STDCALL InsertCanvas(std::int32_t index, std::int32_t x, std::int32_t y,
                                             std::int32_t width, std::int32_t height,
                                             std::int32_t blend, std::int32_t clear) override;
    std::int32_t VESKEL_STDCALL Slot14() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot15() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot16() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot17() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot18() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot19() override { return 0; }
    void VESKEL_STDCALL DrawLayerText(std::int32_t layer, const char* text, const RECT* rect,
                                      HFONT font, std::int32_t reserved, std::uint32_t color,
                                      std::int32_t effect, std::uint32_t effectColor) override;
    std::int32_t VESKEL_STDCALL Slot21() override { return 0; }
    BOOL VESKEL_STDCALL GetLayerRect(std::int32_t index, RECT* rect) override;
    std::int32_t VESKEL_STDCALL Slot23() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot24() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot25() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot26() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot27() override { return 0; }
    void VESKEL_STDCALL SetLayerHint(std::int32_t index, const char* text) override;
    std::int32_t VESKEL_STDCALL Slot29() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot30() override { return 0; }
    std::int32_t VESKEL_STDCALL Slot31() override { return 0; }
    void VESKEL_STDCALL SetUserFlag(std::int32_t value) override;
    std::int32_t VESKEL_STDCALL GetUserFlag() override;
    std::int32_t VESKEL_STDCALL Slot34() override { return 0; }

    // For the window system and its drivers.
    std::uint32_t Flags() const { return flags_; }
    std::int32_t ZOrder() const { return zOrder_; }
    std::int32_t Transparent() const { return transparent_; }
    std::int32_t UserFlag() const { return userFlag_; }
    const LayerStack& Layers() const { return layers_; }
    // The last composed image; null before the first.
    cairo_surface_t* Image() const { return image_.get(); }
    std::uint32_t References() const { return references_; }
    // The layers' tooltips, lowest layer first.
    std::vector<HintView> Hints() const;

private:
    void Compose();
    // Whether the window is on the screen now (a canvas inserted while it is not waits).
    bool Shown() const;
    // Tells the backend when the tooltips differ from those it last heard of.
    void SendHints();

    HWND handle_ = nullptr;
    std::uint32_t flags_;
    std::int32_t zOrder_;
    std::int32_t transparent_;
    std::uint32_t references_ = 0;
    std::int32_t userFlag_ = 0;
    LayerStack layers_;
    SurfacePtr image_;
    std::vector<HintView> sentHints_;
};

} // namespace nimbora::shell
