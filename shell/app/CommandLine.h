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
    Command Command = Command::Describe;
    std::string Plugin;
    bool Offscreen = false;
    bool Verbose = false; // run: the host's reports on a desktop too
    // run: the X11 backend asked for ("gtk": the toolkit's windows; else the lighter one,
    // falling back to the toolkit's when its module is missing).
    std::optional<std::string> Backend;
    std::optional<std::string> ConfigDir;
    std::optional<std::string> Script; // a file, or "-" for standard input
    std::optional<std::string> Snapshots;
    std::vector<std::string> Settings; // config: the KEY and KEY=VALUE words after the plug-in
    std::optional<std::string> Focus;  // settings: the row whose control has the focus
};

// The parsed command line, or a failure saying what is wrong with it.
base::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args);

extern const char* const kUsage;
// The usage and the script commands, for --help.
extern const char* const kHelp;

} // namespace nimbora::shell
