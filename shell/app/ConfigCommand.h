#pragma once
// veskel config PLUGIN [KEY[=VALUE] ...]: a plug-in's settings for scripts, without a display
// and without starting the plug-in.
//
// Without keys it prints every value row, one a line: "KEY=VALUE" in the form that
// SettingValue.h describes (which the command takes back), or "# KEY: not stored" and
// "# KEY: stored ..., which does not fit ..." for rows without a usable value. With keys it
// prints those. KEY=VALUE words are checked against their rows first and then written
// together, in one replacement of the store's file; when one does not fit, the message names
// it and nothing is written. A password is never printed: it shows as "***" (empty when
// none is set), and it is stored scrambled, as the plug-in keeps it. A password given as "-"
// (ProxyPassword=-) is read as one line from standard input (SecretInput.h), so that it need
// not stand on a command line, where the process list and the shell's history keep it; its
// bytes are taken as they are, and one the store cannot keep is refused and named. Printed
// to a terminal, the lines have their control characters escaped (TerminalText.h). Exit
// status 0, or 1 with a message on `err`.
//
// Threads: the program's main thread; no window system runs.

#include "shell/app/CommandLine.h"

#include <ostream>

namespace nimbora::shell {

int Config(const CommandLine& line, std::ostream& out, std::ostream& err);

} // namespace nimbora::shell
