#pragma once
// The veskel program's command line.
//
// Threads: any thread; no shared state (main parses the command line first thing).

#include "base/result/Result.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbora::shell {

struct CommandLine {
    enum class Command { Describe, Run, Config, Settings };
    Command command = Command::Describe;
    std::string plugin;
    bool offscreen = false;
    bool verbose = false; // run: the host's reports on a desktop too
    // run: the X11 backend asked for ("gtk": the toolkit's windows; else the lighter one,
    // falling back to the toolkit's when its module is missing).
    std::optional<std::string> backend;
    std::optional<std::string> configDir;
    std::optional<std::string> script; // a file, or "-" for standard input
    std::optional<std::string> snapshots;
    std::vector<std::string> settings; // config: the KEY and KEY=VALUE words after the plug-in
    std::optional<std::string> focus;  // settings: the row whose control has the focus
};

// The parsed command line, or a failure saying what is wrong with it.
base::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;
// The usage and the script commands, for --help.
extern const char* const kHelp;

} // namespace nimbora::shell
