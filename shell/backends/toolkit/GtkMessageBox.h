#pragma once
// A modal message box with GTK, with the platform's buttons and icons.
//
// Threads: the user-interface thread (GTK's); runs a nested main loop while the box is open.

#include "host/SystemServices.h"

#include <string>

namespace nimbora::shell {

// Texts are code-page bytes; `type` holds the platform's MB_* button and icon values. Returns
// the button chosen (IDOK, ...); closing the box answers what its Cancel (or No, or Abort)
// would, or IDOK when it has only OK.
int RunGtkMessageBox(const std::string& text, const std::string& caption, UINT type);

} // namespace nimbora::shell
