#pragma once
// The module's error box: a topmost warning captioned "Error", announced to the shell as a
// modal box. Returns when the user has closed it.
//
// Threads: the user-interface thread only.

#include "host/Platform.h"

#include <string>

namespace nimbora {

// `hostWindow` is the shell's window, which hears of the box before and after it.
void ShowError(HWND hostWindow, const std::string& text);

} // namespace nimbora
