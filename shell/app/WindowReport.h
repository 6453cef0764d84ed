#pragma once
// The plug-in's windows and the offscreen backend's records as text for the script's output.

#include "shell/veskelex/OffscreenBackend.h"

#include <ostream>
#include <string>

namespace nimbora {

// One line per window, in creation order:
//   window 1 handle 0x10014 at 100,50 size 160x90 visible userflag 0 flags 0x9
//   (skinned,toolwindow) zorder 1 transparent 0 hint[0] "text"
void PrintWindows(std::ostream& out);

// "menu of window 1 at 130,220: 1026 "Update" | - | 1025 "Setup""
std::string DescribeMenu(const MenuView& menu);
// "msgbox "Error" "text" type 0x40030"
std::string DescribeMessageBox(const MessageBoxRecord& box);

// The window's number, or 0 for a window that is not a plug-in window.
int WindowNumber(HWND window);

} // namespace nimbora
