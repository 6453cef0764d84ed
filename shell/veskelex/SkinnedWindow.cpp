/*
 * Turns the plug-in's calls on a window into layers and composes those into one image for the
 * backend. Picture, canvas and text calls edit layers_ and mark the window dirty; Compose then
 * runs on Redraw, on showing, or through Paint. Canvases inserted while the window is hidden are
 * kept as a size and a list of texts until they are needed. Pictures come from the shared cache
 * and are made writable before text is drawn on them. Position, size and visibility live in the
 * window system and are reached through handle_.
 */
#include "shell/veskelex/SkinnedWindow.h"

#include "shell/veskelex/Geometry.h"
#include "shell/veskelex/Picture.h"
#include "shell/veskelex/PictureCache.h"
#include "shell/veskelex/TextCodec.h"
#include "shell/veskelex/TextRenderer.h"
#include "shell/veskelex/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace nimbora::shell {
namespace {

constexpr HRESULT kNoInterface = static_cast<HRESULT>(0x80004002);
constexpr TGUID kUnknownInterface = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The screen's device pixels per unit, for the images made here.
int DeviceScale() {
    WindowSystem* ws = WindowSystem::IfRunning();
    return ws ? ws->DisplayBackend().DeviceScale() : 1;
}

// On a screen of two device pixels per unit (or more), the picture drawn for it beside the
// plain one ("back@2x.png" beside "back.png") takes its place when it is exactly twice as
// wide and high: the same size in the layout, every device pixel its own. Otherwise the
// plain picture stays (and is enlarged).
SurfacePtr SharpPicture(const char* path, SurfacePtr picture) {
    if (!picture || !path || DeviceScale() < 2) {
        return picture;
    }
    const int width = cairo_image_surface_get_width(picture.get());
    const int height = cairo_image_surface_get_height(picture.get());
    SurfacePtr twice =
        WindowSystem::StartedOrStandIn().Pictures().Load(SharpPicturePath(path).c_str());
    // The match must be exact: a plain picture of 33 by 20 needs 66 by 40, and one of 65 by 40 is
    // passed over.
    if (!twice || cairo_image_surface_get_width(twice.get()) != 2 * width ||
        cairo_image_surface_get_height(twice.get()) != 2 * height) {
        return picture;
    }
    // A surface of its own with two device pixels per unit: the shared one stays as it is.
    SurfacePtr sharp = NewImage(width, height, 2);
    if (!sharp) {
        return picture;
    }
    CairoPtr cr(cairo_create(sharp.get()));
    // Maps one pixel of the large picture to one device pixel: 128 pixels times 0.5 cover 64
    // units, which at two pixels per unit are 128 again, so nothing is resampled.
    cairo_scale(cr.get(), 0.5, 0.5);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), twice.get(), 0, 0);
    cairo_paint(cr.get());
    return sharp;
}

Layer PictureLayer(int x, int y, const char* path) {
    Layer layer;
    layer.X = x;
    layer.Y = y;
    layer.Image = SharpPicture(path, WindowSystem::StartedOrStandIn().Pictures().Load(path));
    layer.Source = path ? path : "";
    return layer;
}

// The layers changed without a Redraw: the window system paints the window when it is idle.
void Changed(HWND handle) {
    WindowSystem::StartedOrStandIn().MarkDirty(handle);
}

} // namespace

SkinnedWindow::SkinnedWindow(std::uint32_t flags, std::int32_t zOrder, std::int32_t transparent)
    : flags_(flags), zOrder_(zOrder), transparent_(transparent) {}

HRESULT VESKEL_STDCALL SkinnedWindow::QueryInterface(const TGUID& iid, void** object) {
    if (!object) {
        return kNoInterface;
    }
    // The sole interface answered besides a failure; the pointer handed out carries a reference
    // that the caller must release.
    if (std::memcmp(&iid, &kUnknownInterface, sizeof(TGUID)) == 0) {
        *object = static_cast<VeskelWND*>(this);
        AddRef();
        return 0;
    }
    *object = nullptr;
    return kNoInterface;
}

std::uint32_t VESKEL_STDCALL SkinnedWindow::AddRef() {
    return ++references_;
}

std::uint32_t VESKEL_STDCALL SkinnedWindow::Release() {
    // The count starts at 0, so a Release without an earlier AddRef neither wraps it nor destroys
    // the window.
    if (references_ == 0) {
        return 0;
    }
    if (--references_ == 0) {
        WindowSystem::StartedOrStandIn().DestroyWindow(handle_); // ends this object
        // A constant, because references_ may no longer be read once the object has ended.
        return 0;
    }
    return references_;
}

HWND VESKEL_STDCALL SkinnedWindow::GetHandle() {
    return handle_;
}

std::int32_t VESKEL_STDCALL SkinnedWindow::GetVersion() {
    return kVeskelExVersion;
}

void VESKEL_STDCALL SkinnedWindow::SetVisible(std::int32_t visible) {
    if (visible) {
        Compose(); // a window is painted when it is shown
    }
    WindowSystem::StartedOrStandIn().SetVisible(handle_, visible != 0);
}

void VESKEL_STDCALL SkinnedWindow::Redraw() {
    Compose();
}

void VESKEL_STDCALL SkinnedWindow::SetPosition(std::int32_t x, std::int32_t y) {
    WindowSystem::StartedOrStandIn().SetPosition(handle_, x, y);
}

std::int32_t VESKEL_STDCALL SkinnedWindow::LoadPicture(const char* path) {
    Layer layer = PictureLayer(0, 0, path);
    // A failed load leaves the old background, its hint and the window's size untouched.
    if (!layer.Image) {
        return -1;
    }
    // Measured now, since the layer is moved away below. These are layout units, so a sharp
    // picture gives the same window size as the plain one.
    const int width = ImageWidth(layer.Image.get());
    const int height = ImageHeight(layer.Image.get());
    // The new layer has no hint yet, so the tooltip set on the old background is carried over.
    if (const Layer* old = layers_.Find(0)) {
        layer.Hint = old->Hint;
    }
    layers_.Put(0, std::move(layer));
    WindowSystem::StartedOrStandIn().SetSize(handle_, width, height);
    Changed(handle_);
    return 0;
}

std::int32_t VESKEL_STDCALL SkinnedWindow::InsertPicture(std::int32_t index, std::int32_t x,
                                                         std::int32_t y, const char* path,
                                                         std::int32_t, std::int32_t) {
    // Marking before inserting is fine because painting waits for the idle loop. A picture that
    // did not load is still inserted, as a layer without an image.
    Changed(handle_);
    return layers_.Insert(index, PictureLayer(x, y, path));
}

void VESKEL_STDCALL SkinnedWindow::DeleteLayer(std::int32_t index) {
    if (layers_.Remove(index)) {
        SendHints(); // no tooltip over a layer that has gone
        Changed(handle_);
    }
}

std::int32_t VESKEL_STDCALL SkinnedWindow::InsertCanvas(std::int32_t index, std::int32_t x,
                                                        std::int32_t y, std::int32_t width,
                                                        std::int32_t height, std::int32_t,
                                                        std::int32_t) {
    Layer layer;
    layer.X = x;
    layer.Y = y;
    layer.Canvas = true;
    // A side of 16384 is accepted; 16385, zero or a negative side leaves the layer with neither
    // image nor waiting canvas, and DrawLayerText then ignores it.
    if (width > 0 && height > 0 && width <= kMaxCanvasSide && height <= kMaxCanvasSide) {
        if (Shown()) {
            layer.Image = NewImage(width, height, DeviceScale()); // starts transparent
        } else {
            // No pixels are allocated for a hidden window; the texts are collected here and drawn
            // when the canvas is made.
            layer.Later = LaterCanvas{width, height, DeviceScale(), {}};
        }
    }
    Changed(handle_);
    return layers_.Insert(index, std::move(layer));
}

void VESKEL_STDCALL SkinnedWindow::DrawLayerText(std::int32_t index, const char* text,
                                                 const RECT* rect, HFONT font, std::int32_t,
                                                 std::uint32_t color, std::int32_t effect,
                                                 std::uint32_t effectColor) {
    if (!text || !rect) {
        return;
    }
    Layer* layer = layers_.Find(index);
    if (!layer && index > 0) {
        // Text for a layer that does not exist yet (a first refresh that failed) still shows:
        // it gets a transparent canvas of the window's size at that index.
        const Layer* back = layers_.Find(0);
        if (back && back->Image) {
            Layer canvas;
            canvas.Canvas = true;
            canvas.Image = NewImage(ImageWidth(back->Image.get()), ImageHeight(back->Image.get()),
                                    DeviceScale());
            layers_.Put(index, std::move(canvas));
            layer = layers_.Find(index);
        }
    }
    if (layer && layer->Later && layer->Later->Texts.size() == kMaxDrawnTexts) {
        MakeCanvas(*layer); // what waits stays bounded
    }
    // Reached by an unknown index, a picture that did not load or a canvas of a refused size.
    if (!layer || (!layer->Image && !layer->Later)) {
        return;
    }
    TextStyle style;
    if (std::optional<Font> chosen = FontFromHandle(font)) {
        style.Font = *chosen;
    }
    style.Color = color;
    style.Effect = effect;
    style.EffectColor = effectColor;
    // The rectangle is in window coordinates; the layer's image starts at the layer's place.
    const RECT inLayer = Shifted(*rect, -std::int64_t{layer->X}, -std::int64_t{layer->Y});
    const std::string_view bytes(text, strnlen(text, kMaxDrawnTextBytes));
    if (layer->Later) {
        // The text is copied because the caller's buffer may be gone by the time it is drawn. With
        // the layer at (10, 20), a rectangle starting at (30, 25) is stored as (20, 5).
        layer->Later->Texts.push_back(PendingText{std::string(bytes), inLayer, style});
    } else {
        // Moving the handle in matters: an image held by this layer alone has a count of 1 and is
        // drawn on directly, while one the cache also holds is copied first.
        layer->Image = Writable(std::move(layer->Image)); // a picture may be shared
        DrawText(layer->Image.get(), bytes, inLayer, style);
        cairo_surface_mark_dirty(layer->Image.get());
    }
    // Drops the oldest record only; its pixels stay in the image.
    if (layer->Texts.size() == kMaxDrawnTexts) {
        layer->Texts.erase(layer->Texts.begin());
    }
    layer->Texts.push_back(
        DrawnText{*rect, DecodeText(bytes, CodePageForCharSet(style.Font.CharSet))});
    Changed(handle_);
}

BOOL VESKEL_STDCALL SkinnedWindow::GetLayerRect(std::int32_t index, RECT* rect) {
    Layer* layer = layers_.Find(index);
    if (!layer || !rect) {
        return 0;
    }
    // Right and bottom carry the width and height, not edges: a layer of 100 by 50 at (10, 20)
    // gives 10, 20, 100, 50.
    rect->left = layer->X;
    rect->top = layer->Y;
    rect->right = LayerWidth(*layer);
    rect->bottom = LayerHeight(*layer);
    return 1;
}

void VESKEL_STDCALL SkinnedWindow::SetLayerHint(std::int32_t index, const char* text) {
    if (Layer* layer = layers_.Find(index)) {
        // Null clears the hint. The window is not marked dirty, since a hint changes no pixels.
        layer->Hint.assign(text ? text : "", text ? strnlen(text, kMaxHintBytes) : 0);
        SendHints();
    }
}

std::vector<HintView> SkinnedWindow::Hints() const {
    std::vector<HintView> hints;
    for (const auto& [index, layer] : layers_.Layers()) {
        // A waiting canvas counts, as its size is already known.
        if (layer.Hint.empty() || (!layer.Image && !layer.Later)) {
            continue;
        }
        const int width = LayerWidth(layer);
        const int height = LayerHeight(layer);
        hints.push_back(HintView{AreaAt(layer.X, layer.Y, width, height), layer.Hint});
    }
    return hints;
}

void SkinnedWindow::SendHints() {
    std::vector<HintView> now = Hints();
    const auto same = [](const HintView& a, const HintView& b) {
        return a.Text == b.Text && a.Area.left == b.Area.left && a.Area.top == b.Area.top &&
               a.Area.right == b.Area.right && a.Area.bottom == b.Area.bottom;
    };
    // Differing lengths compare as unequal, so removing the last hint is sent as an empty list,
    // while a window that never had one sends nothing.
    if (std::equal(now.begin(), now.end(), sentHints_.begin(), sentHints_.end(), same)) {
        return;
    }
    sentHints_ = std::move(now);
    WindowSystem::StartedOrStandIn().DisplayBackend().WindowHints(handle_, sentHints_);
}

void VESKEL_STDCALL SkinnedWindow::SetUserFlag(std::int32_t value) {
    userFlag_ = value;
}

std::int32_t VESKEL_STDCALL SkinnedWindow::GetUserFlag() {
    return userFlag_;
}

bool SkinnedWindow::Shown() const {
    const ShellWindow* window = WindowSystem::StartedOrStandIn().Find(handle_);
    return window != nullptr && window->Visible;
}

void SkinnedWindow::Compose() {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    const ShellWindow* window = ws.Find(handle_);
    if (!window) {
        return;
    }
    const int width = window->Rect.right - window->Rect.left;
    const int height = window->Rect.bottom - window->Rect.top;
    const int scale = DeviceScale();
    // The pixel width is checked as well, because a change of scale leaves the size in units
    // alone: 200 units take 200 pixels at scale 1 but 400 at scale 2.
    if (!image_ || ImageWidth(image_.get()) != width || ImageHeight(image_.get()) != height ||
        cairo_image_surface_get_width(image_.get()) != width * scale) {
        image_ = NewImage(width, height, scale);
    }
    if (!image_) {
        return;
    }
    cairo_surface_flush(image_.get());
    // Must come before composing, or canvases filled while the window was hidden would be missing
    // from the image.
    layers_.MakeCanvases();
    layers_.Compose(image_.get());
    // Finishes cairo's pending drawing so that the backend can read the pixels directly.
    cairo_surface_flush(image_.get());
    ws.DisplayBackend().WindowPainted(ws.View(*window), image_.get());
    SendHints(); // layers may have moved or changed size
}

} // namespace nimbora::shell
