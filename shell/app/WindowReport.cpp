/*
 * Writes the window system's state as text: PrintWindows takes one list of handles and goes
 * through it twice, first for a line per window, then for each window's layers by way of
 * PrintLayers. The Describe functions turn a single menu or message box record into one line.
 * Texts from the plug-in go through Quoted, which keeps them apart from the words around them.
 */
#include "shell/app/WindowReport.h"

#include "shell/settings/TerminalText.h"
#include "shell/veskelex/SkinnedWindow.h"
#include "shell/veskelex/WindowSystem.h"

#include <cstdio>

namespace nimbora::shell {
namespace {

// `digits` is a minimum filled with zeros: 0x1F gives "0x1F" with 0 and "0x001F" with 4.
std::string Hex(std::uintptr_t value, int digits = 0) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

std::string FlagNames(std::uint32_t flags) {
    static const std::pair<std::uint32_t, const char*> names[] = {
        {VWF_SKINNED, "skinned"},           {VWF_DESKTOP, "desktop"},
        {VWF_TOOLWINDOW, "toolwindow"},     {VWF_LOCKED, "locked"},
        {VWF_HIDEONHOVER, "hide-on-hover"}, {VWF_GHOST, "ghost"},
    };
    std::string text;
    // Each named bit is cleared once written, so what remains has no name here and is added as one
    // hex number; no flag is dropped silently. Names come in the table's order, and flags of 0
    // give "()".
    for (const auto& [flag, name] : names) {
        if (flags & flag) {
            text += (text.empty() ? "" : ",") + std::string(name);
            flags &= ~flag;
        }
    }
    if (flags) {
        text += (text.empty() ? "" : ",") + Hex(flags);
    }
    return "(" + text + ")";
}

std::string Size(const SurfacePtr& image) {
    if (!image) {
        return "empty";
    }
    return "size " + std::to_string(ImageWidth(image.get())) + "x" +
           std::to_string(ImageHeight(image.get()));
}

// One line per layer in index order, each canvas followed by the texts drawn into it.
void PrintLayers(std::ostream& out, const SkinnedWindow& skin) {
    for (const auto& [index, layer] : skin.Layers().Layers()) {
        out << "  layer " << index << (layer.Canvas ? " canvas" : " picture") << " at " << layer.X
            << "," << layer.Y << " ";
        // A canvas without an image has two forms: with `Later` set, its size comes from the layer
        // itself; otherwise Size reports it as "empty".
        if (layer.Canvas && !layer.Image && layer.Later) {
            // A canvas of a window not shown yet is made when the window is.
            out << "size " << LayerWidth(layer) << "x" << LayerHeight(layer);
        } else if (layer.Canvas) {
            out << Size(layer.Image);
        } else {
            // A picture keeps its source in the line even when it isn't loaded, so the reader sees
            // which file is concerned.
            out << (layer.Image ? Size(layer.Image) : "not loaded") << " " << Quoted(layer.Source);
        }
        out << "\n";
        for (const DrawnText& text : layer.Texts) {
            // The text is UTF-8 already; quoting keeps UTF-8 as it is.
            out << "    text in " << text.Rect.left << "," << text.Rect.top << ","
                << text.Rect.right << "," << text.Rect.bottom << " " << Quoted(text.Text) << "\n";
        }
    }
}

} // namespace

int WindowNumber(HWND window) {
    ShellWindow* w = WindowSystem::StartedOrStandIn().Find(window);
    return w ? w->Number : 0;
}

void PrintWindows(std::ostream& out) {
    WindowSystem& ws = WindowSystem::StartedOrStandIn();
    const std::vector<HWND> windows = ws.SkinnedWindows();
    if (windows.empty()) {
        out << "no windows" << std::endl;
        return;
    }
    for (const HWND handle : windows) {
        // Find's result is used without a null check here and in the second loop: both rely on
        // SkinnedWindows listing only windows that exist and have a skin, and on nothing
        // destroying one while the report is written.
        const ShellWindow& w = *ws.Find(handle);
        const SkinnedWindow& skin = *w.Skin;
        out << "window " << w.Number << " handle " << Hex(reinterpret_cast<std::uintptr_t>(handle))
            << " at " << w.Rect.left << "," << w.Rect.top << " size "
            << (w.Rect.right - w.Rect.left) << "x" << (w.Rect.bottom - w.Rect.top) << " "
            << (w.Visible ? "visible" : "hidden") << " userflag " << skin.UserFlag() << " flags "
            << Hex(skin.Flags()) << " " << FlagNames(skin.Flags()) << " zorder " << skin.ZOrder()
            << " transparent " << skin.Transparent();
        // Layers without a hint are passed over, so the numbers in hint[N] are layer indexes and
        // may have gaps.
        for (const auto& [index, layer] : skin.Layers().Layers()) {
            if (!layer.Hint.empty()) {
                out << " hint[" << index << "] " << Quoted(layer.Hint);
            }
        }
        out << "\n";
    }
    // The window lines stay together, one line each, as readers of the list expect; what
    // each window holds follows them.
    for (const HWND handle : windows) {
        const ShellWindow& w = *ws.Find(handle);
        out << "layers of window " << w.Number;
        if (!w.Proc) {
            // The shell's one sign of a plug-in's hint window: nothing handles its messages.
            out << " (a hint window: no window procedure)";
        }
        out << ":\n";
        PrintLayers(out, *w.Skin);
    }
    // The lines above end in plain newlines; this one flush hands the finished list to a reader
    // waiting on a pipe.
    out.flush();
}

std::string DescribeMenu(const MenuView& menu) {
    // An owner that is not a known window shows as window 0, as WindowNumber returns it.
    std::string text = "menu of window " + std::to_string(WindowNumber(menu.Owner)) + " at " +
                       std::to_string(menu.At.x) + "," + std::to_string(menu.At.y) + ":";
    bool first = true;
    for (const MenuItemView& item : menu.Items) {
        // The first item follows the colon after a space, each later one after a bar. A separator
        // is a lone "-", without id or state.
        text += first ? " " : " | ";
        first = false;
        if (item.Separator) {
            text += "-";
        } else {
            text += std::to_string(item.Id) + " " + Quoted(item.Text);
            if (!item.Enabled) {
                text += " (disabled)";
            }
        }
    }
    return text;
}

std::string DescribeMessageBox(const MessageBoxRecord& box) {
    return "msgbox " + Quoted(box.Caption) + " " + Quoted(box.Text) + " type " + Hex(box.Type, 0);
}

} // namespace nimbora::shell
