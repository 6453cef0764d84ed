#pragma once
// The module's error box: a topmost warning captioned "Error", announced to the shell as a
// modal box. Returns when the user has closed it.
//
// Threads: the user-interface thread only.

#include <string>

namespace nimbora {

void ShowError(const std::string& text);

} // namespace nimbora
