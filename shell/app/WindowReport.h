#pragma once
// The plug-in's windows and the offscreen backend's records as text for the script's output.
//
// Threads: the user-interface thread (it reads the window system); DescribeMessageBox needs
// only its record.

#include "shell/backends/offscreen/OffscreenBackend.h"

#include <ostream>
#include <string>

namespace nimbora::shell {

// One line per window in creation order, then, window by window, its layers in index order,
// each canvas with the texts drawn into it (UTF-8, with the rectangle they were drawn in):
//   window 1 handle 0x10014 at 100,50 size 160x90 visible userflag 0 flags 0x9
//   (skinned,toolwindow) zorder 1 transparent 0 hint[0] "text"
//   window 2 handle 0x10018 at 100,140 size 160x40 hidden userflag 0 ...
//   layers of window 1:
//     layer 0 picture at 0,0 size 160x90 "C:\\skin\\back.png"
//     layer 1 picture at 8,8 not loaded "C:\\skin\\icons\\9.png"
//     layer 2 canvas at 0,0 size 160x90
//       text in 44,8,156,40 "Москва\r-2..-4"
//   layers of window 2 (a hint window: no window procedure):
//     ...
// Drivers call WindowSystem::PaintDirty first where images matter.
void PrintWindows(std::ostream& out);

// "menu of window 1 at 130,220: 1026 "Update" | - | 1025 "Setup""
std::string DescribeMenu(const MenuView& menu);
// "msgbox "Error" "text" type 0x40030"
std::string DescribeMessageBox(const MessageBoxRecord& box);

// The window's number, or 0 for a window that is not a plug-in window.
int WindowNumber(HWND window);

} // namespace nimbora::shell
