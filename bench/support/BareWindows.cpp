// bench_bare_windows X,Y,W,H ...: the least a program can do to show windows like veskel's on an
// X desktop, as the floor of the start benchmark: one window per rectangle, with the ARGB
// visual when it has one, the hints veskel's xcb backend gives a desktop-level window (its
// place and size, undecorated, on every workspace, below, off the taskbar and the pager),
// all mapped at once
// and filled with one colour when exposed. It reads nothing, loads no font and draws no text:
// what it takes from its start to all windows painted is what the window manager and the
// compositor take for that many windows. Runs until it is stopped.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <xcb/xcb.h>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

void SetAtoms(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
              const std::vector<xcb_atom_t>& values) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(values.size()), values.data());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<xcb_rectangle_t> rects;
    for (int i = 1; i < argc; ++i) {
        int x = 0, y = 0, w = 0, h = 0;
        if (std::sscanf(argv[i], "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "usage: bench_bare_windows X,Y,W,H ...\n");
            return 2;
        }
        rects.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                         static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h)});
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "bench_bare_windows: no display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_visualid_t visual = screen->root_visual;
    std::uint8_t depth = XCB_COPY_FROM_PARENT;
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem;
         xcb_depth_next(&d)) {
        xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data);
        if (d.data->depth == 32 && v.rem) {
            visual = v.data->visual_id;
            depth = 32;
        }
    }
    xcb_colormap_t colormap = XCB_NONE;
    if (depth == 32) {
        colormap = xcb_generate_id(c);
        xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    }
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktopType = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    const xcb_atom_t state = Atom(c, "_NET_WM_STATE");
    const std::vector<xcb_atom_t> states{
        Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER"),
        Atom(c, "_NET_WM_STATE_STICKY"), Atom(c, "_NET_WM_STATE_BELOW")};
    const xcb_atom_t motif = Atom(c, "_MOTIF_WM_HINTS");
    const xcb_atom_t desktop = Atom(c, "_NET_WM_DESKTOP");

    std::vector<xcb_window_t> windows;
    for (const xcb_rectangle_t& r : rects) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        if (depth == 32) {
            const std::uint32_t values[] = {0, 0, events, colormap};
            xcb_create_window(c, 32, w, screen->root, r.x, r.y, r.width, r.height, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
                              XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK |
                                  XCB_CW_COLORMAP,
                              values);
        } else {
            const std::uint32_t values[] = {events};
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, r.x, r.y, r.width, r.height,
                              0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual, XCB_CW_EVENT_MASK, values);
        }
        // Where it is asked to be, at its size: a user's position and size, least and most.
        const std::uint32_t sizeHints[18] = {1 | 2 | 4 | 8 | 16 | 32,
                                             static_cast<std::uint32_t>(r.x),
                                             static_cast<std::uint32_t>(r.y),
                                             r.width,
                                             r.height,
                                             r.width,
                                             r.height,
                                             r.width,
                                             r.height};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
        SetAtoms(c, w, type, {desktopType});
        SetAtoms(c, w, state, states);
        const std::uint32_t decorations[] = {2, 0, 0, 0, 0}; // none
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, motif, motif, 32, 5, decorations);
        const std::uint32_t everywhere = 0xFFFFFFFF;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, desktop, XCB_ATOM_CARDINAL, 32, 1,
                            &everywhere);
        windows.push_back(w);
    }
    for (xcb_window_t w : windows) {
        xcb_map_window(c, w);
    }
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t colour = 0xFF3060A0; // opaque, unlike the background of the benchmark
    xcb_create_gc(c, gc, windows.empty() ? screen->root : windows.front(), XCB_GC_FOREGROUND,
                  &colour);
    xcb_flush(c);
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        if ((event->response_type & 0x7F) == XCB_EXPOSE) {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            for (std::size_t i = 0; i < windows.size(); ++i) {
                if (windows[i] == e->window) {
                    const xcb_rectangle_t all{0, 0, rects[i].width, rects[i].height};
                    xcb_poly_fill_rectangle(c, e->window, gc, 1, &all);
                }
            }
            xcb_flush(c);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
