#include "shell/app/CommandLine.h"

namespace nimbora::shell {

const char* const kUsage =
    "usage: veskel describe PLUGIN.so|NAME\n"
    "       veskel run [--offscreen] [--backend xcb|gtk] [--verbose] [--config-dir DIR] "
    "[--script FILE|-] "
    "[--snapshots DIR] PLUGIN.so|NAME\n"
    "       veskel config [--config-dir DIR] PLUGIN.so|NAME [KEY[=VALUE] ...]\n"
    "       veskel settings [--config-dir DIR] [--focus KEY] PLUGIN.so|NAME\n"
    "NAME is an installed plug-in (nimbora-en: libnimbora-en.so in $VESKEL_PLUGIN_PATH or in\n"
    "the program's PREFIX/lib/veskel/plugins)\n";

const char* const kHelp =
    "script commands, one a line (# starts a comment; WINDOW counts from 1):\n"
    "  move|click|dblclick|rclick WINDOW X,Y   drag WINDOW DX,DY   hover   leave\n"
    "  menu ID | menu dismiss   msgbox ID      (answers to the line before)\n"
    "  clock YYYY-MM-DD HH:MM[:SS]   advance MS (at most 604800000, a week)   wait [MS]\n"
    "  snapshot WINDOW [FILE]   print (windows, their layers and texts)   quit\n"
    "  browser none|default     (whether detail pages open)\n"
    "  settings KEY=VALUE ...   apply          (changes the settings, then restarts the "
    "plug-in)\n"
    "exit status: 0 when done, 1 when something failed, 2 for a wrong command line; a scripted\n"
    "run that SIGINT or SIGTERM stops before its script ends exits with 128 + the signal's\n"
    "number (130, 143); a run without a script ends with 0 on either\n";

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error) {
    if (args.empty()) {
        error = "no command";
        return std::nullopt;
    }
    CommandLine line;
    if (args[0] == "describe") {
        line.Command = CommandLine::Command::Describe;
    } else if (args[0] == "run") {
        line.Command = CommandLine::Command::Run;
    } else if (args[0] == "config") {
        line.Command = CommandLine::Command::Config;
    } else if (args[0] == "settings") {
        line.Command = CommandLine::Command::Settings;
    } else {
        error = "unknown command \"" + args[0] + "\"";
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool run = line.Command == CommandLine::Command::Run;
        const bool store = run || line.Command == CommandLine::Command::Config ||
                           line.Command == CommandLine::Command::Settings;
        const auto value = [&](std::optional<std::string>& into) {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        if (run && arg == "--offscreen") {
            line.Offscreen = true;
        } else if (run && arg == "--verbose") {
            line.Verbose = true;
        } else if (store && arg == "--config-dir") {
            if (!value(line.ConfigDir)) {
                return std::nullopt;
            }
        } else if (line.Command == CommandLine::Command::Settings && arg == "--focus") {
            if (!value(line.Focus)) {
                return std::nullopt;
            }
        } else if (run && arg == "--backend") {
            if (!value(line.Backend)) {
                return std::nullopt;
            }
            if (*line.Backend != "xcb" && *line.Backend != "gtk") {
                error = "--backend takes xcb or gtk, not \"" + *line.Backend + "\"";
                return std::nullopt;
            }
        } else if (run && arg == "--script") {
            if (!value(line.Script)) {
                return std::nullopt;
            }
        } else if (run && arg == "--snapshots") {
            if (!value(line.Snapshots)) {
                return std::nullopt;
            }
        } else if (arg.starts_with("--") && arg != "--") {
            error = "unknown option " + arg;
            return std::nullopt;
        } else if (line.Plugin.empty()) {
            line.Plugin = arg == "--" && i + 1 < args.size() ? args[++i] : arg;
        } else if (line.Command == CommandLine::Command::Config) {
            line.Settings.push_back(arg);
        } else {
            error = "more than one plug-in file";
            return std::nullopt;
        }
    }
    if (line.Plugin.empty()) {
        error = "no plug-in file";
        return std::nullopt;
    }
    return line;
}

} // namespace nimbora::shell
