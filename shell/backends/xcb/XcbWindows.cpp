// The xcb backend's windows: of the Backend seam, WindowCreated, WindowChanged, WindowPainted,
// WindowDestroyed and WindowHints (making, hinting, placing, shaping, painting and ending the
// X windows). Input is in XcbInput.cpp, the display in XcbDisplay.cpp, menus, boxes and
// addresses in XcbModal.cpp.

#include "shell/backends/xcb/XcbShown.h"

#include "shell/backends/toolkit/AlphaShape.h"
#include "shell/backends/toolkit/DesktopPlacement.h"
#include "shell/backends/toolkit/HintLookup.h"

#include <algorithm>
#include <cairo-xcb.h>
#include <cstring>
#include <string>
#include <unistd.h>
#include <xcb/shape.h>

namespace nimbora::shell {
namespace {

// ICCCM's WM_HINTS and WM_NORMAL_HINTS fields and flags.
constexpr std::uint32_t kHintInput = 1;
constexpr std::uint32_t kHintState = 2;
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kUserPosition = 1;
constexpr std::uint32_t kUserSize = 2;
constexpr std::uint32_t kProgramPosition = 4;
constexpr std::uint32_t kProgramSize = 8;
constexpr std::uint32_t kMinSize = 16;
constexpr std::uint32_t kMaxSize = 32;
constexpr std::uint32_t kWinGravity = 512;
constexpr std::uint32_t kNorthWestGravity = 1;
// Motif's hints: only the decorations are given, and there are none.
constexpr std::uint32_t kMotifDecorations = 2;
// On every workspace.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

constexpr std::uint32_t kWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
    XCB_EVENT_MASK_LEAVE_WINDOW;

std::string Title(int number) {
    return "veskel window " + std::to_string(number);
}

void SetCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

xcb_visualtype_t* VisualType(xcb_connection_t* c, int screen, xcb_visualid_t id) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem && i < screen; ++i) {
        xcb_screen_next(&it);
    }
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(it.data); d.rem;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id) {
                return v.data;
            }
        }
    }
    return nullptr;
}

int Width(const RECT& r) {
    return std::max<int>(1, r.right - r.left);
}
int Height(const RECT& r) {
    return std::max<int>(1, r.bottom - r.top);
}

} // namespace

RECT XcbBackend::DeviceRect(const RECT& rect) const {
    return RECT{rect.left * scale_, rect.top * scale_, rect.left * scale_ + Width(rect) * scale_,
                rect.top * scale_ + Height(rect) * scale_};
}

std::vector<RECT> XcbBackend::Monitors() const {
    return {RECT{0, 0, screenWidth_ / scale_, screenHeight_ / scale_}};
}

void XcbBackend::Make(Shown& shown) {
    const RECT device = DeviceRect(shown.view.rect);
    shown.xid = xcb_generate_id(connection_);
    shown.argb = composited_ && argbVisual_;
    shown.placed = false;
    shown.shown = false;
    shown.mapped = false;
    shown.applied = device;
    if (shown.argb) {
        // Another depth than the root's needs its own border and colormap.
        const std::uint32_t values[] = {0, 0, kWindowEvents, argbColormap_};
        xcb_create_window(
            connection_, 32, shown.xid, root_, static_cast<std::int16_t>(device.left),
            static_cast<std::int16_t>(device.top), static_cast<std::uint16_t>(Width(device)),
            static_cast<std::uint16_t>(Height(device)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            argbVisual_,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    } else {
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, kWindowEvents};
        xcb_create_window(
            connection_, XCB_COPY_FROM_PARENT, shown.xid, root_,
            static_cast<std::int16_t>(device.left), static_cast<std::int16_t>(device.top),
            static_cast<std::uint16_t>(Width(device)), static_cast<std::uint16_t>(Height(device)),
            0, XCB_WINDOW_CLASS_INPUT_OUTPUT, rootVisual_, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
            values);
    }
    SetHints(shown);
    shown.target = cairo_xcb_surface_create(
        connection_, shown.xid,
        VisualType(connection_, screenNumber_, shown.argb ? argbVisual_ : rootVisual_),
        Width(device), Height(device));
    if (!device_) {
        device_ = cairo_device_reference(cairo_surface_get_device(shown.target));
    }
}

void XcbBackend::Unmake(Shown& shown) {
    if (shown.target) {
        cairo_surface_finish(shown.target);
        cairo_surface_destroy(shown.target);
        shown.target = nullptr;
    }
    if (shown.xid) {
        xcb_destroy_window(connection_, shown.xid);
        shown.xid = 0;
    }
    shown.mapped = false;
    shown.shown = false;
}

void XcbBackend::SetHints(Shown& shown) {
    const Atoms& a = *atoms_;
    const xcb_window_t w = shown.xid;
    const std::string title = Title(shown.view.number);
    SetText(connection_, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    SetText(connection_, w, a.netWmName, a.utf8String, title);
    static const char kClass[] = "veskel\0Veskel";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof kClass, kClass);
    SetCardinals(connection_, w, a.wmProtocols, XCB_ATOM_ATOM, {a.wmDeleteWindow});
    // Never focused, on map or by a click.
    SetCardinals(connection_, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                 {kHintInput | kHintState, 0, kNormalState, 0, 0, 0, 0, 0, 0});
    SetCardinals(connection_, w, a.netWmUserTime, XCB_ATOM_CARDINAL, {0});
    SetCardinals(connection_, w, a.netWmPid, XCB_ATOM_CARDINAL,
                 {static_cast<std::uint32_t>(getpid())});
    SetCardinals(connection_, w, a.motifWmHints, a.motifWmHints, {kMotifDecorations, 0, 0, 0, 0});
    SetCardinals(connection_, w, a.netWmDesktop, XCB_ATOM_CARDINAL, {kAllDesktops});
    const int z = shown.view.zOrder;
    SetCardinals(connection_, w, a.netWmWindowType, XCB_ATOM_ATOM,
                 {z == 0 ? a.typeDesktop : a.typeUtility});
    std::vector<std::uint32_t> state{a.stateSkipTaskbar, a.stateSkipPager, a.stateSticky};
    if (z == 0) {
        state.push_back(a.stateBelow);
    } else if (z == 2) {
        state.push_back(a.stateAbove);
    }
    SetCardinals(connection_, w, a.netWmState, XCB_ATOM_ATOM, state);
}

void XcbBackend::Apply(Shown& shown) {
    const WindowView& v = shown.view;
    const RECT rect = v.rect;
    // A window without a picture has no size: nothing to show (not even one pixel).
    const bool show = v.visible && !v.veiled && rect.right > rect.left && rect.bottom > rect.top;
    if (show && !placing_ && !input_.Moving()) {
        const POINT place = PlaceOnMonitors(rect, Monitors());
        if (place.x != rect.left || place.y != rect.top) {
            placing_ = true;
            host_.SetPosition(shown.handle, place.x, place.y); // comes back here
            placing_ = false;
            return;
        }
    }
    const RECT device = DeviceRect(rect);
    const bool moved =
        !shown.placed || device.left != shown.applied.left || device.top != shown.applied.top;
    const bool sized = !shown.placed || Width(device) != Width(shown.applied) ||
                       Height(device) != Height(shown.applied);
    if (sized) {
        // Not resizable by the user: its least and largest size are its size.
        const auto w = static_cast<std::uint32_t>(Width(device));
        const auto h = static_cast<std::uint32_t>(Height(device));
        SetCardinals(connection_, shown.xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                     {kUserPosition | kUserSize | kProgramPosition | kProgramSize | kMinSize |
                          kMaxSize | kWinGravity,
                      static_cast<std::uint32_t>(device.left),
                      static_cast<std::uint32_t>(device.top), w, h, w, h, w, h, 0, 0, 0, 0, 0, 0, 0,
                      0, kNorthWestGravity});
    }
    if (moved || sized) {
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(device.left), static_cast<std::uint32_t>(device.top),
            static_cast<std::uint32_t>(Width(device)), static_cast<std::uint32_t>(Height(device))};
        xcb_configure_window(connection_, shown.xid,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        if (sized && shown.target) {
            cairo_xcb_surface_set_size(shown.target, Width(device), Height(device));
        }
    }
    shown.placed = true;
    shown.applied = device;
    const double opacity = OpacityForTransparent(v.transparent);
    if (opacity < 1.0) {
        SetCardinals(connection_, shown.xid, atoms_->netWmOpacity, XCB_ATOM_CARDINAL,
                     {static_cast<std::uint32_t>(opacity * 0xFFFFFFFFu)});
    } else {
        xcb_delete_property(connection_, shown.xid, atoms_->netWmOpacity);
    }
    if (show && !shown.shown) {
        xcb_map_window(connection_, shown.xid);
        shown.shown = true;
    } else if (!show && shown.shown) {
        xcb_unmap_window(connection_, shown.xid);
        shown.shown = false;
        shown.mapped = false;
    }
}

void XcbBackend::ApplyShape(Shown& shown) {
    if (shown.argb || !shown.image) {
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, shown.xid, 0, 0,
                       XCB_NONE);
        return;
    }
    std::vector<xcb_rectangle_t> rects;
    for (const RECT& r : OpaqueRectangles(shown.image.get())) {
        rects.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                         static_cast<std::uint16_t>(r.right - r.left),
                         static_cast<std::uint16_t>(r.bottom - r.top)});
    }
    xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                         XCB_CLIP_ORDERING_UNSORTED, shown.xid, 0, 0,
                         static_cast<std::uint32_t>(rects.size()), rects.data());
}

void XcbBackend::Paint(Shown& shown) {
    if (!shown.target) {
        return;
    }
    cairo_t* cr = cairo_create(shown.target);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (shown.image) {
        // The image is composed at the screen's scale: one image pixel to one screen pixel.
        double sx = 1;
        double sy = 1;
        cairo_surface_get_device_scale(shown.image.get(), &sx, &sy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, shown.image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(shown.target);
}

void XcbBackend::Mapped(Shown& shown) {
    if (shown.view.flags & VWF_GHOST) {
        // Set once mapped: set earlier, window managers do not copy it to their frame.
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, shown.xid, 0, 0, 0, nullptr);
    }
    if (shown.view.zOrder == 0) {
        // Above other desktop-level windows (a file manager's desktop), below the rest.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, shown.xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    Paint(shown);
    xcb_flush(connection_);
    shown.mapped = true;
}

void XcbBackend::RemakeAll() {
    composited_ = CompositorRuns();
    HideTooltip();
    windows_.ForEach([this](Shown& shown) {
        Unmake(shown);
        Make(shown);
        ApplyShape(shown);
        Apply(shown);
    });
    Flush();
}

void XcbBackend::WindowCreated(const WindowView& window) {
    Shown& shown = windows_.Add(window.handle);
    shown.handle = window.handle;
    shown.view = window;
    Make(shown);
    Apply(shown);
    Flush();
}

void XcbBackend::WindowChanged(const WindowView& window) {
    Shown* shown = windows_.Find(window.handle);
    if (!shown) {
        return;
    }
    shown->view = window;
    Apply(*shown);
    if (window.veiled) {
        WatchVeils();
    }
    Flush();
}

void XcbBackend::WindowPainted(const WindowView& window, cairo_surface_t* image) {
    Shown* shown = windows_.Find(window.handle);
    if (!shown) {
        return;
    }
    shown->view = window;
    shown->image.reset(cairo_surface_reference(image));
    ApplyShape(*shown);
    Apply(*shown);
    if (shown->mapped) {
        Paint(*shown);
    }
    Flush();
}

void XcbBackend::WindowDestroyed(HWND window) {
    const std::unique_ptr<Shown> shown = windows_.Remove(window);
    if (!shown) {
        return;
    }
    if (tipWindow_ == window) {
        HideTooltip();
    }
    Unmake(*shown);
    Flush();
}

void XcbBackend::WindowHints(HWND window, const std::vector<HintView>& hints) {
    Shown* shown = windows_.Find(window);
    if (!shown) {
        return;
    }
    shown->hints = hints;
    if (tipWindow_ == window) {
        // The tooltip shown follows its hint's new text, or goes with it.
        const HintView* hint = HintAt(hints, tipLocal_.x, tipLocal_.y);
        const bool wasShown = tipShown_;
        HideTooltip();
        if (hint && wasShown) {
            tipWindow_ = window;
            tipArea_ = hint->area;
            tipText_ = hint->text;
            ShowTooltipNow();
        }
    }
}

unsigned long XcbBackend::Xid(HWND window) const {
    const Shown* shown = windows_.Find(window);
    return shown && shown->mapped ? shown->xid : 0;
}

} // namespace nimbora::shell
