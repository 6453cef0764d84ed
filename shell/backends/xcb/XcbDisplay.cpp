// The xcb backend's display: opening the connection, the atoms and visuals, the compositor
// and the screen's scale, the connection's events on the GLib loop, the work area, and the
// popups module loaded on first use.

#include "shell/backends/xcb/XcbShown.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glib.h>
#include <unistd.h>
#include <xcb/render.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xcb_xrm.h>
#include <xcb/xfixes.h>

namespace nimbora::shell {
namespace {

// The resolution the desktop's scale 1 stands for.
constexpr int kBaseDpi = 96;

// GLib allocates this by its size and knows only the GSource at its start, so Base must stay the
// first member for the callbacks' casts to hold. Backend is a plain pointer: the backend destroys
// the source in its own destructor, before it is gone itself.
struct XcbSource {
    GSource Base;
    XcbBackend* Backend;
    xcb_connection_t* Connection;
    GPollFD Poll;
    xcb_generic_event_t* Queued; // read by xcb already, waiting for the dispatch
};

// Uses _exit so that no destructor or exit handler runs and tries to talk over the dead
// connection.
[[noreturn]] void EndOnLostDisplay() {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "veskel: the display %s went away; ending\n", display ? display : "");
    _exit(1);
}

// Runs before the loop sleeps. The flush comes first, so that requests made anywhere since the
// last turn reach the server instead of waiting in xcb's buffer. The timeout of -1 sets no limit
// on the sleep.
gboolean SourcePrepare(GSource* base, gint* timeout) {
    auto* source = reinterpret_cast<XcbSource*>(base);
    *timeout = -1;
    if (xcb_flush(source->Connection) <= 0 || xcb_connection_has_error(source->Connection)) {
        return TRUE; // the dispatch says so and ends
    }
    // While xcb waits for a reply it may read events into its own queue. The descriptor does not
    // become readable again for those, so the loop could sleep although one is waiting. Taking one
    // out here makes the source ready; it is kept in Queued for the dispatch, and one already held
    // is not overwritten.
    if (!source->Queued) {
        source->Queued = xcb_poll_for_queued_event(source->Connection);
    }
    return source->Queued != nullptr;
}

// Hang-up and error count as ready too, so that the dispatch runs and finds the connection broken.
gboolean SourceCheck(GSource* base) {
    auto* source = reinterpret_cast<XcbSource*>(base);
    return source->Queued != nullptr || (source->Poll.revents & (G_IO_IN | G_IO_HUP | G_IO_ERR));
}

// Frees an event that was taken out in SourcePrepare but never dispatched. The source's own memory
// is GLib's to free.
void SourceFinalize(GSource* base) {
    auto* source = reinterpret_cast<XcbSource*>(base);
    std::free(source->Queued);
    source->Queued = nullptr;
}

} // namespace

// A friend of XcbBackend, so that the source's callback can reach the private Handle and Dispatch.
struct XcbSignals {
    static gboolean Dispatch(GSource* base, GSourceFunc, gpointer) {
        auto* source = reinterpret_cast<XcbSource*>(base);
        // The held event is older than those still in xcb's queue, so it is handled first to keep
        // the server's order. Queued is cleared beforehand because this function now owns the
        // event; left set, it would be handled and freed again.
        if (xcb_generic_event_t* first = source->Queued) {
            source->Queued = nullptr;
            source->Backend->Handle(first);
            std::free(first);
        }
        source->Backend->Dispatch();
        return G_SOURCE_CONTINUE;
    }
};

namespace {

GSourceFuncs kSourceFuncs{&SourcePrepare,  &SourceCheck, &XcbSignals::Dispatch,
                          &SourceFinalize, nullptr,      nullptr};

} // namespace

// The connection has one owner at each step: this function until the backend is constructed, the
// backend's destructor afterwards.
base::Result<std::unique_ptr<XcbBackend>>
XcbBackend::Open(BackendLinks links, ModuleOpener openModule,
                 std::vector<std::string> childEnvironment) {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        return base::Fail("no display (DISPLAY is not set)");
    }
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(name, &screen);
    // xcb_connect returns an object even when it fails, so the error has to be asked for, and the
    // failed connection still needs xcb_disconnect to free it.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return base::Fail(std::string("cannot open the display ") + name);
    }
    std::unique_ptr<XcbBackend> backend(new XcbBackend(links, connection, screen));
    // A root of 0 means that the constructor found no screen of that number and stopped early.
    // Returning here destroys the backend, which closes the connection.
    if (!backend->root_) {
        return base::Fail(std::string("the display ") + name + " has no screen " +
                          std::to_string(screen));
    }
    backend->openModule_ = openModule;
    backend->childEnvironment_ = std::move(childEnvironment);
    return backend;
}

// The order of the steps matters. Intern gives the compositor's atom and FindVisuals the ARGB
// visual, and CompositorRuns needs both. WatchCompositor comes before the first CompositorRuns, so
// that a compositor starting between the two still sends an event.
XcbBackend::XcbBackend(BackendLinks links, xcb_connection_t* connection, int screen)
    : input_(links.Input), host_(links.Host), connection_(connection), screenNumber_(screen),
      atoms_(std::make_unique<Atoms>()) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; it.rem && i < screen; ++i) {
        xcb_screen_next(&it);
    }
    // Leaves root_ at 0, which Open reads as a failure, and source_ null, which the destructor
    // allows for.
    if (!it.rem) {
        return;
    }
    // Asked now, the extensions that cairo and the windows look up come with the atoms'
    // answers, not one round trip each while the first window is made.
    xcb_prefetch_extension_data(connection_, &xcb_render_id);
    xcb_prefetch_extension_data(connection_, &xcb_shm_id);
    xcb_prefetch_extension_data(connection_, &xcb_shape_id);
    xcb_prefetch_extension_data(connection_, &xcb_xfixes_id);
    xcb_prefetch_maximum_request_length(connection_);
    root_ = it.data->root;
    rootVisual_ = it.data->root_visual;
    rootDepth_ = it.data->root_depth;
    screenWidth_ = it.data->width_in_pixels;
    screenHeight_ = it.data->height_in_pixels;
    Intern();
    FindVisuals();
    ReadScale();
    WatchCompositor();
    composited_ = CompositorRuns();
    // The screen's size (a change of screens) and the window manager's work area.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &rootEvents);

    // g_source_new returns zeroed memory of the size asked for and runs no constructor, so the
    // fields are filled in by hand.
    auto* source = reinterpret_cast<XcbSource*>(g_source_new(&kSourceFuncs, sizeof(XcbSource)));
    source->Backend = this;
    source->Connection = connection_;
    source->Poll.fd = xcb_get_file_descriptor(connection_);
    source->Poll.events = G_IO_IN | G_IO_HUP | G_IO_ERR;
    source->Queued = nullptr;
    // GLib keeps the address of Poll, not a copy. It lies inside the source and so lives as long
    // as the source does.
    g_source_add_poll(&source->Base, &source->Poll);
    source_ = &source->Base;
    // A null context is GLib's default one. Attaching takes a reference of its own; the one from
    // g_source_new stays with source_ until the destructor.
    g_source_attach(source_, nullptr);
    Flush();
}

// Takes things down in the reverse of their need. The timers go first, since their callbacks are
// given this backend. Windows, cairo's device and the colormap go while the connection is open,
// and the source goes before the disconnect so that GLib no longer polls a closed descriptor.
XcbBackend::~XcbBackend() {
    if (tipTimer_) {
        g_source_remove(tipTimer_);
    }
    if (veilPoll_) {
        g_source_remove(veilPoll_);
    }
    popups_.reset(); // the module stays loaded; its windows go
    windows_.ForEach([this](Shown& shown) { Unmake(shown); });
    if (device_) {
        cairo_device_finish(device_);
        cairo_device_destroy(device_);
    }
    if (argbColormap_) {
        xcb_free_colormap(connection_, argbColormap_);
    }
    if (source_) {
        // Destroying takes the source out of the loop; the unref then gives up the reference held
        // since g_source_new.
        g_source_destroy(source_);
        g_source_unref(source_);
    }
    if (connection_) {
        // Let the X server hear of it before a test or the program looks.
        xcb_flush(connection_);
        xcb_disconnect(connection_);
    }
}

void XcbBackend::Intern() {
    Atoms& a = *atoms_;
    // The selection's name ends in the screen's number, such as _NET_WM_CM_S0 for screen 0. The
    // string must outlive the requests below, because the table holds only a pointer to its
    // characters.
    const std::string compositor = "_NET_WM_CM_S" + std::to_string(screenNumber_);
    struct Name {
        const char* Name;
        xcb_atom_t* Atom;
    };
    const Name names[] = {
        {"WM_PROTOCOLS", &a.WmProtocols},
        {"WM_DELETE_WINDOW", &a.WmDeleteWindow},
        {"WM_STATE", &a.WmState},
        {"_NET_WM_STATE", &a.NetWmState},
        {"_NET_WM_STATE_SKIP_TASKBAR", &a.StateSkipTaskbar},
        {"_NET_WM_STATE_SKIP_PAGER", &a.StateSkipPager},
        {"_NET_WM_STATE_STICKY", &a.StateSticky},
        {"_NET_WM_STATE_BELOW", &a.StateBelow},
        {"_NET_WM_STATE_ABOVE", &a.StateAbove},
        {"_NET_WM_WINDOW_TYPE", &a.NetWmWindowType},
        {"_NET_WM_WINDOW_TYPE_DESKTOP", &a.TypeDesktop},
        {"_NET_WM_WINDOW_TYPE_UTILITY", &a.TypeUtility},
        {"_NET_WM_DESKTOP", &a.NetWmDesktop},
        {"_NET_WM_NAME", &a.NetWmName},
        {"_NET_WM_PID", &a.NetWmPid},
        {"_NET_WM_USER_TIME", &a.NetWmUserTime},
        {"_NET_WM_WINDOW_OPACITY", &a.NetWmOpacity},
        {"_NET_WORKAREA", &a.NetWorkarea},
        {"_NET_CURRENT_DESKTOP", &a.NetCurrentDesktop},
        {"_MOTIF_WM_HINTS", &a.MotifWmHints},
        {"UTF8_STRING", &a.Utf8String},
        {compositor.c_str(), &a.Compositor},
    };
    // All asked at once: one round trip.
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // Cookies are stored in the table's order, so that cookies[i] later answers names[i].
    for (const Name& n : names) {
        // The 0 asks the server to create a missing atom. The compositor's atom therefore exists,
        // and can be watched, before any compositor has started.
        cookies.push_back(xcb_intern_atom(connection_, 0,
                                          static_cast<std::uint16_t>(std::strlen(n.Name)), n.Name));
    }
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        // Without a reply the field keeps the value it had.
        if (xcb_intern_atom_reply_t* reply =
                xcb_intern_atom_reply(connection_, cookies[i], nullptr)) {
            *names[i].Atom = reply->atom;
            std::free(reply);
        }
    }
}

// Looks for a 32-bit true-colour visual with red, green and blue in the low 24 bits, as in cairo's
// ARGB32 pixels; the 8 bits left over carry alpha. If there is none, argbVisual_ stays 0 and
// CompositorRuns answers false from then on.
void XcbBackend::FindVisuals() {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection_));
    for (int i = 0; it.rem && i < screenNumber_; ++i) {
        xcb_screen_next(&it);
    }
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(it.data); d.rem;
         xcb_depth_next(&d)) {
        if (d.data->depth != 32) {
            continue;
        }
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
             xcb_visualtype_next(&v)) {
            if (v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 &&
                v.data->green_mask == 0x00FF00 && v.data->blue_mask == 0x0000FF) {
                argbVisual_ = v.data->visual_id;
                // X refuses a window whose visual differs from its parent's unless it is given a
                // colormap made for that visual.
                argbColormap_ = xcb_generate_id(connection_);
                xcb_create_colormap(connection_, XCB_COLORMAP_ALLOC_NONE, argbColormap_, root_,
                                    argbVisual_);
                return;
            }
        }
    }
}

bool XcbBackend::CompositorRuns() const {
    // Without an ARGB visual a running compositor is of no use for per-pixel alpha, so the answer
    // is no and the server is not asked.
    if (!argbVisual_ || !atoms_->Compositor) {
        return false;
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atoms_->Compositor), nullptr);
    // A failed request counts as no compositor.
    const bool owned = reply && reply->owner != XCB_NONE;
    std::free(reply);
    return owned;
}

void XcbBackend::WatchCompositor() {
    const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection_, &xcb_xfixes_id);
    if (!fixes || !fixes->present) {
        return; // the compositor of the start is kept
    }
    // XFixes wants the client to state its version before it makes other requests. The answer
    // itself is not used.
    xcb_xfixes_query_version_reply_t* version = xcb_xfixes_query_version_reply(
        connection_, xcb_xfixes_query_version(connection_, 1, 0), nullptr);
    std::free(version);
    // A non-zero code is also what switches on the selection check in Handle.
    xfixesEvent_ = fixes->first_event;
    // Besides a new owner, the destroyed window and the closed client are watched, because a
    // compositor that exits gives up the selection without naming another owner.
    xcb_xfixes_select_selection_input(connection_, root_, atoms_->Compositor,
                                      XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

// With GDK_SCALE unset, 192 dpi gives scale 2 and 96 logical dpi, 240 gives 2 and 120, and 144
// stays at scale 1 with 144. With GDK_SCALE=2 and 144 dpi the result is scale 2 and 72.
void XcbBackend::ReadScale() {
    long dpi = 0;
    if (xcb_xrm_database_t* database = xcb_xrm_database_from_default(connection_)) {
        // A non-zero result means that the resource is missing or is not a number; 0 then stands
        // for unknown below.
        if (xcb_xrm_resource_get_long(database, "Xft.dpi", nullptr, &dpi) != 0) {
            dpi = 0;
        }
        xcb_xrm_database_free(database);
    }
    const char* asked = std::getenv("GDK_SCALE");
    // atoi gives 0 for text that is not a number, so such a value is treated as unset.
    const int given = asked ? std::atoi(asked) : 0;
    if (given >= 1) {
        scale_ = given;
    } else {
        scale_ = dpi >= 2 * kBaseDpi ? static_cast<int>(dpi / kBaseDpi) : 1;
    }
    // Divided by the scale because the plug-in works in logical pixels, which are enlarged by that
    // scale afterwards.
    dpi_ = dpi > 0 ? static_cast<int>(dpi / scale_) : kBaseDpi;
}

int XcbBackend::PixelsPerInch() const {
    return dpi_;
}

// Ends the process when the connection is lost, so a caller that gets control back need not check
// for that.
void XcbBackend::Flush() {
    if (xcb_flush(connection_) <= 0 || xcb_connection_has_error(connection_)) {
        EndOnLostDisplay();
    }
}

// Empties the queue, reading the socket as well, since one wake-up can stand for many events. A
// null event means either that none is left or that the connection broke, hence the check after
// the loop. The last flush sends what the handlers requested.
void XcbBackend::Dispatch() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        Handle(event);
        std::free(event);
    }
    if (xcb_connection_has_error(connection_)) {
        EndOnLostDisplay();
    }
    Flush();
}

// The event stays the caller's to free. The mask drops the top bit, which marks events sent by
// another client, so those are handled like the server's own: 0x96 becomes 0x16, a
// ConfigureNotify.
void XcbBackend::Handle(void* data) {
    auto* event = static_cast<xcb_generic_event_t*>(data);
    const std::uint8_t type = event->response_type & 0x7F;
    switch (type) {
    case 0:
        return; // an error of a request nobody waits on (a window gone meanwhile)
    case XCB_EXPOSE: {
        auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
        // The count tells how many expose events of the same series follow. Painting only at 0
        // turns a series into one paint.
        if (Shown* shown = ByXid(e->window); shown && e->count == 0) {
            Paint(*shown);
        }
        return;
    }
    case XCB_MAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_map_notify_event_t*>(event);
        if (Shown* shown = ByXid(e->window)) {
            Mapped(*shown);
        }
        return;
    }
    case XCB_UNMAP_NOTIFY: {
        auto* e = reinterpret_cast<xcb_unmap_notify_event_t*>(event);
        if (Shown* shown = ByXid(e->window)) {
            shown->Mapped = false;
        }
        return;
    }
    case XCB_CONFIGURE_NOTIFY: {
        auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
        // Only the root window matters here, and only when its size differs from the stored one;
        // configure events of the backend's own windows end here unused.
        if (e->window == root_ && (e->width != screenWidth_ || e->height != screenHeight_)) {
            // A change of screens: windows now off the screen come back onto it.
            screenWidth_ = e->width;
            screenHeight_ = e->height;
            windows_.ForEach([this](Shown& shown) { Apply(shown); });
        }
        return;
    }
    case XCB_CLIENT_MESSAGE:
        return; // WM_DELETE_WINDOW: the plug-in's windows are not for the user to close
    default:
        break;
    }
    // The server assigns an extension's event codes at run time, so this one cannot be a case
    // label above.
    if (xfixesEvent_ && type == xfixesEvent_ + XCB_XFIXES_SELECTION_NOTIFY) {
        const bool now = CompositorRuns();
        // A single change can bring several of the watched events, and one compositor may replace
        // another. The windows are made again only when the answer itself differs.
        if (now != composited_) {
            RemakeAll();
        }
        return;
    }
    Input(event, type);
}

std::optional<DesktopArea> XcbBackend::FreeArea() {
    DesktopArea desktop;
    // Device pixels become logical ones: 3840 by 2160 at scale 2 is {0, 0, 1920, 1080}.
    const RECT screen{0, 0, static_cast<LONG>(screenWidth_ / scale_),
                      static_cast<LONG>(screenHeight_ / scale_)};
    desktop.Monitors.push_back(screen);
    // Without the window manager's word the whole screen is free.
    desktop.Work = WorkArea().value_or(screen);
    return desktop;
}

// Waits for two answers from the server, one after the other: the current desktop's number, then
// the list of work areas. The list holds four numbers for each desktop: x, y, width and height.
std::optional<RECT> XcbBackend::WorkArea() const {
    std::uint32_t desktop = 0;
    if (xcb_get_property_reply_t* current = xcb_get_property_reply(
            connection_,
            xcb_get_property(connection_, 0, root_, atoms_->NetCurrentDesktop, XCB_ATOM_CARDINAL, 0,
                             1),
            nullptr)) {
        // The length is in bytes. If the property is missing or too short, desktop 0 is assumed.
        if (xcb_get_property_value_length(current) >= 4) {
            std::memcpy(&desktop, xcb_get_property_value(current), 4);
        }
        std::free(current);
    }
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection_,
        xcb_get_property(connection_, 0, root_, atoms_->NetWorkarea, XCB_ATOM_CARDINAL, 0, 1024),
        nullptr);
    std::optional<RECT> area;
    // A property that is not set comes back with format 0, so the area stays empty.
    if (reply && reply->format == 32) {
        const int count = xcb_get_property_value_length(reply) / 4;
        const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        // Desktop 2 starts at value 8 and needs 12 values. If the list is shorter, as when one
        // area is given for all desktops, the first four are used.
        const int at =
            static_cast<int>(desktop) * 4 + 4 <= count ? static_cast<int>(desktop) * 4 : 0;
        if (count >= at + 4) {
            // At scale 2 the values 0, 54, 3840, 2106 give {0, 27, 1920, 1080}.
            const LONG x = static_cast<LONG>(values[at]) / scale_;
            const LONG y = static_cast<LONG>(values[at + 1]) / scale_;
            area = RECT{x, y, x + static_cast<LONG>(values[at + 2]) / scale_,
                        y + static_cast<LONG>(values[at + 3]) / scale_};
        }
    }
    // Only now, since the values read above lie inside the reply.
    std::free(reply);
    return area;
}

// Both outcomes are remembered, so the module is asked for at most once. After a failure every
// call returns null, which callers must expect.
Popups* XcbBackend::LoadPopups() {
    if (popups_ || popupsFailed_) {
        return popups_.get();
    }
    std::string error;
    PopupEntry entry = nullptr;
    if (!openModule_) {
        error = "no module opener";
    } else if (const base::Result<void*> found = openModule_(kPopupModule, kPopupEntry); found) {
        // The opener returns an untyped address; the cast relies on the module exporting
        // kPopupEntry with PopupEntry's signature.
        entry = reinterpret_cast<PopupEntry>(found.Value());
    } else {
        error = found.Error();
    }
    if (entry) {
        PopupOpening opening;
        // The entry returns a new object that popups_ owns from here on, or null with the reason
        // in opening.Error.
        popups_.reset(entry(&opening));
        error = opening.Error;
    }
    if (!popups_) {
        // Once: the windows go on without menus, tooltips and boxes.
        popupsFailed_ = true;
        std::fprintf(stderr, "veskel: menus, tooltips and message boxes cannot be shown: %s\n",
                     error.c_str());
    }
    return popups_.get();
}

} // namespace nimbora::shell
