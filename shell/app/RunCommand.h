#pragma once
// veskel run: loads the plug-in, opens its store, starts it with the host record, runs the
// loop (or the script) until SIGINT, SIGTERM or the script's end, stops it and unloads it.
//
// The store is the key file MODULE.ini in the configuration folder (--config-dir, else
// $XDG_CONFIG_HOME/veskel, else ~/.config/veskel), MODULE being the plug-in file's name
// without ".so"; the plug-in gets the same name as its module name. A store that is no
// regular file (a symbolic link, a FIFO, a folder, a device) is refused; one that cannot be
// read is said, and the run goes on with the plug-in's defaults. A store that has not been
// seeded is first seeded from the defaults file beside the plug-in (SeedStore.h). With a
// script the clock is manual (time moves only when the script says so); without one it is
// the real clock.
//
// SIGINT and SIGTERM end the run (StopSignals.h): a run without a script with status 0, a
// scripted run that they stop before its end with 128 + the signal's number, even while the
// script waits for its input.
//
// Threads: the program's main thread, which Run makes the window system's user-interface
// thread. Before it unloads the plug-in it waits up to five seconds for the plug-in's own
// threads, and keeps the code loaded while any still runs.

#include "shell/app/CommandLine.h"

#include <ostream>

namespace nimbora::shell {

int Run(const CommandLine& line, std::ostream& out, std::ostream& err);

// The configuration folder for a run: the option, else $XDG_CONFIG_HOME/veskel, else
// $HOME/.config/veskel.
std::string ConfigFolder(const CommandLine& line);

} // namespace nimbora::shell
