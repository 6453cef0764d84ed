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

// The pointer events selected here are the ones XcbBackend::Input handles. No key events are asked
// for.
constexpr std::uint32_t kWindowEvents =
    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_BUTTON_PRESS |
    XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW |
    XCB_EVENT_MASK_LEAVE_WINDOW;

std::string Title(int number) {
    return "veskel window " + std::to_string(number);
}

// Format 32 makes the length a count of values, not of bytes. The property is replaced whole, so a
// caller gives the full list each time.
void SetCardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
                  const std::vector<std::uint32_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

// Format 8 counts bytes, and the text goes without a closing zero.
void SetText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8,
                        static_cast<std::uint32_t>(text.size()), text.data());
}

// Steps to the screen by its number, then searches the visuals of each depth for the id. The
// result points into the connection's own setup data: it is not to be freed and ends with the
// connection. Null when no visual has the id.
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

// At least 1, because the X server refuses a window of no width or height. A rectangle from 5 to 5
// counts as 1 wide.
int Width(const RECT& r) {
    return std::max<int>(1, r.right - r.left);
}
int Height(const RECT& r) {
    return std::max<int>(1, r.bottom - r.top);
}

} // namespace

// The far edges come from the clamped size, not from right and bottom. At scale 2, {10, 20, 110,
// 70} becomes {20, 40, 220, 140}, and the empty {10, 20, 10, 20} becomes {20, 40, 22, 42}.
RECT XcbBackend::DeviceRect(const RECT& rect) const {
    return RECT{rect.left * scale_, rect.top * scale_, rect.left * scale_ + Width(rect) * scale_,
                rect.top * scale_ + Height(rect) * scale_};
}

// The whole X screen counts as one monitor, in logical units. The division drops a remainder.
std::vector<RECT> XcbBackend::Monitors() const {
    return {RECT{0, 0, screenWidth_ / scale_, screenHeight_ / scale_}};
}

// Makes the X window and its cairo surface but does not map it; Apply does that. Everything
// remembered about what the server last got is reset, since a new window has none of it. Xid must
// be 0 on entry, or the old window would be lost without being destroyed.
void XcbBackend::Make(Shown& shown) {
    const RECT device = DeviceRect(shown.View.Rect);
    shown.Xid = xcb_generate_id(connection_);
    // Fixed for the life of the X window, as its depth cannot change later. RemakeAll makes the
    // windows anew for that reason.
    shown.Argb = composited_ && argbVisual_;
    // Applied already holds the rectangle below, so only this makes the next Apply send the size
    // hints and the position.
    shown.Placed = false;
    shown.Shown = false;
    shown.Mapped = false;
    shown.Applied = device;
    shown.AppliedShape.reset();
    shown.AppliedOpacity = 1.0;
    if (shown.Argb) {
        // Another depth than the root's needs its own border and colormap.
        const std::uint32_t values[] = {0, 0, kWindowEvents, argbColormap_};
        // The values must stand in the order of the mask's bits, whatever order the mask names
        // them in. The background pixel 0 is fully transparent at this depth.
        xcb_create_window(
            connection_, 32, shown.Xid, root_, static_cast<std::int16_t>(device.left),
            static_cast<std::int16_t>(device.top), static_cast<std::uint16_t>(Width(device)),
            static_cast<std::uint16_t>(Height(device)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            argbVisual_,
            XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK | XCB_CW_COLORMAP, values);
    } else {
        // Without a background the server does not fill exposed areas, so no plain colour flashes
        // up before Paint draws.
        const std::uint32_t values[] = {XCB_BACK_PIXMAP_NONE, kWindowEvents};
        xcb_create_window(
            connection_, XCB_COPY_FROM_PARENT, shown.Xid, root_,
            static_cast<std::int16_t>(device.left), static_cast<std::int16_t>(device.top),
            static_cast<std::uint16_t>(Width(device)), static_cast<std::uint16_t>(Height(device)),
            0, XCB_WINDOW_CLASS_INPUT_OUTPUT, rootVisual_, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK,
            values);
    }
    // Before any mapping, because window managers read these properties when the window asks to be
    // mapped.
    SetHints(shown);
    shown.Target = cairo_xcb_surface_create(
        connection_, shown.Xid,
        VisualType(connection_, screenNumber_, shown.Argb ? argbVisual_ : rootVisual_),
        Width(device), Height(device));
    // Surfaces on one connection share one cairo device. The reference taken from the first of
    // them keeps it alive when that window goes.
    if (!device_) {
        device_ = cairo_device_reference(cairo_surface_get_device(shown.Target));
    }
}

// Ends only what belongs to the X server. The view, image and hints stay, so Apply can make the
// window again from them. Safe to call twice, as each handle is cleared.
void XcbBackend::Unmake(Shown& shown) {
    if (shown.Target) {
        // Finished before the window is destroyed, so that cairo sends no drawing to a window that
        // no longer exists.
        cairo_surface_finish(shown.Target);
        cairo_surface_destroy(shown.Target);
        shown.Target = nullptr;
    }
    if (shown.Xid) {
        xcb_destroy_window(connection_, shown.Xid);
        shown.Xid = 0;
    }
    shown.Mapped = false;
    shown.Shown = false;
}

void XcbBackend::SetHints(Shown& shown) {
    const Atoms& a = *atoms_;
    const xcb_window_t w = shown.Xid;
    const std::string title = Title(shown.View.Number);
    SetText(connection_, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    SetText(connection_, w, a.NetWmName, a.Utf8String, title);
    // WM_CLASS is two strings, instance and class, each with its closing zero. sizeof counts both
    // zeros: 6 + 1 + 6 + 1 = 14 bytes.
    static const char kClass[] = "veskel\0Veskel";
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING,
                        8, sizeof kClass, kClass);
    // With this protocol listed, a window manager asks for a close with a message instead of
    // cutting the connection.
    SetCardinals(connection_, w, a.WmProtocols, XCB_ATOM_ATOM, {a.WmDeleteWindow});
    // Never focused, on map or by a click.
    SetCardinals(connection_, w, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS,
                 {kHintInput | kHintState, 0, kNormalState, 0, 0, 0, 0, 0, 0});
    // A user time of 0 is the EWMH way to ask for no focus on mapping; the zero input field above
    // covers the rest.
    SetCardinals(connection_, w, a.NetWmUserTime, XCB_ATOM_CARDINAL, {0});
    SetCardinals(connection_, w, a.NetWmPid, XCB_ATOM_CARDINAL,
                 {static_cast<std::uint32_t>(getpid())});
    // The first field says that only the third, the decorations, is valid, and that one is 0.
    SetCardinals(connection_, w, a.MotifWmHints, a.MotifWmHints, {kMotifDecorations, 0, 0, 0, 0});
    SetCardinals(connection_, w, a.NetWmDesktop, XCB_ATOM_CARDINAL, {kAllDesktops});
    const int z = shown.View.ZOrder;
    SetCardinals(connection_, w, a.NetWmWindowType, XCB_ATOM_ATOM,
                 {z == 0 ? a.TypeDesktop : a.TypeUtility});
    // Written straight to the property, which is right only before mapping. On a mapped window the
    // state is the window manager's, and changes are asked for by message.
    std::vector<std::uint32_t> state{a.StateSkipTaskbar, a.StateSkipPager, a.StateSticky};
    if (z == 0) {
        state.push_back(a.StateBelow);
    } else if (z == 2) {
        state.push_back(a.StateAbove);
    }
    SetCardinals(connection_, w, a.NetWmState, XCB_ATOM_ATOM, state);
}

// Brings the X window in line with the view, sending only what differs from the Applied fields.
// Creation, changes, paints and remaking all come through here; the callers flush.
void XcbBackend::Apply(Shown& shown) {
    const WindowView& v = shown.View;
    const RECT rect = v.Rect;
    // A window without a picture has no size: nothing to show (not even one pixel).
    const bool show = v.Visible && !v.Veiled && rect.right > rect.left && rect.bottom > rect.top;
    // placing_ stops the nested call from placing again, and a window being moved is left where it
    // is.
    if (show && !placing_ && !input_.Moving()) {
        const POINT place = PlaceOnMonitors(rect, Monitors());
        if (place.x != rect.left || place.y != rect.top) {
            placing_ = true;
            host_.SetPosition(shown.Handle, place.x, place.y); // comes back here
            placing_ = false;
            // The nested call has dealt with the new place. Going on would use the old copy in
            // rect and move the window back.
            return;
        }
    }
    if (!shown.Xid) {
        // Made on its first showing: a window never shown (a hint nobody asked for) costs the
        // window manager and the compositor nothing.
        if (!show) {
            return;
        }
        Make(shown);
        // Before the mapping below, so the window never appears unshaped.
        ApplyShape(shown);
    }
    const RECT device = DeviceRect(rect);
    // Compared in device pixels. A placed window going from {0, 0, 100, 50} to {10, 0, 110, 50} at
    // scale 1 is moved but not sized: it is configured, and its size hints are not sent again.
    const bool moved =
        !shown.Placed || device.left != shown.Applied.left || device.top != shown.Applied.top;
    const bool sized = !shown.Placed || Width(device) != Width(shown.Applied) ||
                       Height(device) != Height(shown.Applied);
    if (sized) {
        // Not resizable by the user: its least and largest size are its size.
        const auto w = static_cast<std::uint32_t>(Width(device));
        const auto h = static_cast<std::uint32_t>(Height(device));
        // Sent before the resize: a window manager still holding the old least and largest size
        // could refuse the new one. The list is the full 18 fields of the property, with zeros for
        // those no flag names.
        SetCardinals(connection_, shown.Xid, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS,
                     {kUserPosition | kUserSize | kProgramPosition | kProgramSize | kMinSize |
                          kMaxSize | kWinGravity,
                      static_cast<std::uint32_t>(device.left),
                      static_cast<std::uint32_t>(device.top), w, h, w, h, w, h, 0, 0, 0, 0, 0, 0, 0,
                      0, kNorthWestGravity});
    }
    if (moved || sized) {
        // A negative position keeps its bits through the cast, and the server reads them as
        // signed: -10 arrives as -10.
        const std::uint32_t values[] = {
            static_cast<std::uint32_t>(device.left), static_cast<std::uint32_t>(device.top),
            static_cast<std::uint32_t>(Width(device)), static_cast<std::uint32_t>(Height(device))};
        xcb_configure_window(connection_, shown.Xid,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        if (sized && shown.Target) {
            // cairo does not notice the resize by itself and would go on clipping to the old size.
            cairo_xcb_surface_set_size(shown.Target, Width(device), Height(device));
        }
    }
    shown.Placed = true;
    shown.Applied = device;
    const double opacity = OpacityForTransparent(v.Transparent);
    // The property spans 0 to 0xFFFFFFFF, so an opacity of 0.5 is sent as 0x7FFFFFFF. Fully opaque
    // is told by having no property.
    if (opacity != shown.AppliedOpacity) {
        if (opacity < 1.0) {
            SetCardinals(connection_, shown.Xid, atoms_->NetWmOpacity, XCB_ATOM_CARDINAL,
                         {static_cast<std::uint32_t>(opacity * 0xFFFFFFFFu)});
        } else {
            xcb_delete_property(connection_, shown.Xid, atoms_->NetWmOpacity);
        }
        shown.AppliedOpacity = opacity;
    }
    // Shown records the request only; Mapped is set later, by the method of that name. Mapping
    // comes last, so size, shape and opacity are already in place.
    if (show && !shown.Shown) {
        xcb_map_window(connection_, shown.Xid);
        shown.Shown = true;
    } else if (!show && shown.Shown) {
        xcb_unmap_window(connection_, shown.Xid);
        shown.Shown = false;
        // Stops WindowPainted from drawing and makes Xid answer 0 until the window is mapped
        // again.
        shown.Mapped = false;
    }
}

// Needs a made window. Called for a new window and for each new image, and sends nothing when the
// shape is the same as before.
void XcbBackend::ApplyShape(Shown& shown) {
    // With alpha (or without a picture yet) the whole window; else its opaque pixels.
    Shown::Shape shape;
    shape.Whole = shown.Argb || !shown.Image;
    if (!shape.Whole) {
        for (const RECT& r : OpaqueRectangles(shown.Image.get())) {
            shape.Opaque.push_back({static_cast<std::int16_t>(r.left),
                                    static_cast<std::int16_t>(r.top),
                                    static_cast<std::uint16_t>(r.right - r.left),
                                    static_cast<std::uint16_t>(r.bottom - r.top)});
        }
    }
    const auto same = [](const xcb_rectangle_t& a, const xcb_rectangle_t& b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    };
    // The list is empty for a whole window, so Whole must be compared too: an empty list without
    // it means that nothing shows. This form of std::equal also compares the lengths.
    if (shown.AppliedShape && shown.AppliedShape->Whole == shape.Whole &&
        std::equal(shape.Opaque.begin(), shape.Opaque.end(), shown.AppliedShape->Opaque.begin(),
                   shown.AppliedShape->Opaque.end(), same)) {
        return;
    }
    if (shape.Whole) {
        // No mask removes the shape, which gives back the plain rectangle.
        xcb_shape_mask(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, shown.Xid, 0, 0,
                       XCB_NONE);
    } else {
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING,
                             XCB_CLIP_ORDERING_UNSORTED, shown.Xid, 0, 0,
                             static_cast<std::uint32_t>(shape.Opaque.size()), shape.Opaque.data());
    }
    shown.AppliedShape = std::move(shape);
}

void XcbBackend::Paint(Shown& shown) {
    if (!shown.Target) {
        return;
    }
    cairo_t* cr = cairo_create(shown.Target);
    // Replaces the old pixels, alpha included. The default operator would blend, and the last
    // picture would show through transparent parts.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (shown.Image) {
        // The image is composed at the screen's scale: one image pixel to one screen pixel.
        double sx = 1;
        double sy = 1;
        // An image 200 pixels wide with a device scale of 2 counts as 100 units in cairo; scaling
        // the context by 2 brings it back to 200 screen pixels.
        cairo_surface_get_device_scale(shown.Image.get(), &sx, &sy);
        cairo_scale(cr, sx, sy);
        cairo_set_source_surface(cr, shown.Image.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    } else {
        cairo_set_source_rgba(cr, 0, 0, 0, 0);
    }
    cairo_paint(cr);
    cairo_destroy(cr);
    // Hands cairo's drawing to the connection; sending it out is left to the caller's flush.
    cairo_surface_flush(shown.Target);
}

void XcbBackend::Mapped(Shown& shown) {
    // An input region of no rectangles lets clicks and motion through to what lies below, while
    // the window stays visible.
    if (shown.View.Flags & VWF_GHOST) {
        // Set once mapped: set earlier, window managers do not copy it to their frame.
        xcb_shape_rectangles(connection_, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
                             XCB_CLIP_ORDERING_UNSORTED, shown.Xid, 0, 0, 0, nullptr);
    }
    if (shown.View.ZOrder == 0) {
        // Above other desktop-level windows (a file manager's desktop), below the rest.
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, shown.Xid, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // The first picture: WindowPainted only stores the image while the window is not mapped.
    Paint(shown);
    xcb_flush(connection_);
    shown.Mapped = true;
}

void XcbBackend::RemakeAll() {
    composited_ = CompositorRuns();
    HideTooltip();
    // Apply makes again only the windows that are to be shown; the others stay unmade until they
    // are. The kept images give the new windows their shape.
    windows_.ForEach([this](Shown& shown) {
        Unmake(shown);
        Apply(shown);
    });
    Flush();
}

void XcbBackend::WindowCreated(const WindowView& window) {
    Shown& shown = windows_.Add(window.Handle);
    shown.Handle = window.Handle;
    shown.View = window;
    Apply(shown);
    Flush();
}

void XcbBackend::WindowChanged(const WindowView& window) {
    Shown* shown = windows_.Find(window.Handle);
    if (!shown) {
        return;
    }
    shown->View = window;
    Apply(*shown);
    // A veiled window is unmapped and gets no pointer events, so the pointer has to be polled to
    // learn when it has left.
    if (window.Veiled) {
        WatchVeils();
    }
    Flush();
}

void XcbBackend::WindowPainted(const WindowView& window, cairo_surface_t* image) {
    Shown* shown = windows_.Find(window.Handle);
    if (!shown) {
        return;
    }
    shown->View = window;
    // Takes a reference of its own and drops the one on the previous image.
    shown->Image.reset(cairo_surface_reference(image));
    // After the image is stored, as the shape is read from it. A window not made yet gets its
    // shape within Apply.
    if (shown->Xid) {
        ApplyShape(*shown);
    }
    Apply(*shown);
    if (shown->Mapped) {
        Paint(*shown);
    }
    Flush();
}

void XcbBackend::WindowDestroyed(HWND window) {
    // The record is out of the list but lives until the end of this method, so Unmake can still
    // use it.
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
    shown->Hints = hints;
    if (tipWindow_ == window) {
        // The tooltip shown follows its hint's new text, or goes with it.
        const HintView* hint = HintAt(hints, tipLocal_.x, tipLocal_.y);
        // Read before HideTooltip clears it. A tooltip still waiting for its timer is cancelled
        // and not shown here; the next motion over the hint starts the wait again.
        const bool wasShown = tipShown_;
        HideTooltip();
        if (hint && wasShown) {
            tipWindow_ = window;
            tipArea_ = hint->Area;
            tipText_ = hint->Text;
            // HideTooltip leaves tipAt_ alone, so the new text appears at the old place.
            ShowTooltipNow();
        }
    }
}

// Answers 0 for an unknown window and also for one that is made but not yet mapped.
unsigned long XcbBackend::Xid(HWND window) const {
    const Shown* shown = windows_.Find(window);
    return shown && shown->Mapped ? shown->Xid : 0;
}

} // namespace nimbora::shell
