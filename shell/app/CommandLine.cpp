/*
 * Turns the program's arguments into a CommandLine and holds the usage and help texts. The first
 * word picks the command, and the command decides which options are accepted; the other words are
 * then taken once from left to right, options before or after the plug-in's name. The first word
 * that does not fit ends the parse, so a caller gets either a complete result or a message.
 */
#include "shell/app/CommandLine.h"

namespace nimbora::shell {

// Lists the options that ParseCommandLine accepts for each command, so a change to one needs the
// same change in the other.
const char* const kUsage =
    "usage: veskel describe PLUGIN.so|NAME\n"
    "       veskel run [--offscreen] [--backend xcb|gtk] [--verbose] [--config-dir DIR] "
    "[--script FILE|-] "
    "[--snapshots DIR] PLUGIN.so|NAME\n"
    "       veskel config [--config-dir DIR] PLUGIN.so|NAME [KEY[=VALUE] ...]\n"
    "       veskel settings [--config-dir DIR] [--focus KEY] PLUGIN.so|NAME\n"
    "NAME is an installed plug-in (nimbora-en: libnimbora-en.so in $VESKEL_PLUGIN_PATH or in\n"
    "the program's PREFIX/lib/veskel/plugins)\n";

// The figures in the text: 7 * 24 * 3600 * 1000 milliseconds make 604800000, and 128 + 2 (SIGINT)
// and 128 + 15 (SIGTERM) give 130 and 143.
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

base::Result<CommandLine> ParseCommandLine(const std::vector<std::string>& args) {
    if (args.empty()) {
        return base::Fail("no command");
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
        return base::Fail("unknown command \"" + args[0] + "\"");
    }
    // Counts by index because `value` and the "--" case below move `i` on to consume a second
    // word.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool run = line.Command == CommandLine::Command::Run;
        const bool store = run || line.Command == CommandLine::Command::Config ||
                           line.Command == CommandLine::Command::Settings;
        // Takes the next word whatever it looks like, so "--script --verbose" names a script
        // called "--verbose", and "--script -" works. An option given twice keeps its last value.
        const auto value = [&](std::optional<std::string>& into) -> base::Result<void> {
            if (i + 1 >= args.size()) {
                return base::Fail(arg + " needs a value");
            }
            into = args[++i];
            return {};
        };
        if (run && arg == "--offscreen") {
            line.Offscreen = true;
        } else if (run && arg == "--verbose") {
            line.Verbose = true;
        } else if (store && arg == "--config-dir") {
            if (base::Result<void> taken = value(line.ConfigDir); !taken) {
                return taken.Failed();
            }
        } else if (line.Command == CommandLine::Command::Settings && arg == "--focus") {
            if (base::Result<void> taken = value(line.Focus); !taken) {
                return taken.Failed();
            }
        } else if (run && arg == "--backend") {
            if (base::Result<void> taken = value(line.Backend); !taken) {
                return taken.Failed();
            }
            if (*line.Backend != "xcb" && *line.Backend != "gtk") {
                return base::Fail("--backend takes xcb or gtk, not \"" + *line.Backend + "\"");
            }
        } else if (run && arg == "--script") {
            if (base::Result<void> taken = value(line.Script); !taken) {
                return taken.Failed();
            }
        } else if (run && arg == "--snapshots") {
            if (base::Result<void> taken = value(line.Snapshots); !taken) {
                return taken.Failed();
            }
        } else if (arg.starts_with("--") && arg != "--") {
            // Also the end for an option that belongs to another command, such as "describe
            // --verbose". Words with a single dash are not caught and go on as a name or a
            // setting.
            return base::Fail("unknown option " + arg);
        } else if (line.Plugin.empty()) {
            // After "--" the next word is the plug-in even if it starts with dashes: "-- --odd"
            // gives "--odd". A "--" that comes last is itself taken as the name.
            line.Plugin = arg == "--" && i + 1 < args.size() ? args[++i] : arg;
        } else if (line.Command == CommandLine::Command::Config) {
            // Kept as typed; the keys can be checked only once the plug-in's rows are known.
            line.Settings.push_back(arg);
        } else {
            return base::Fail("more than one plug-in file");
        }
    }
    // An empty word leaves Plugin empty, so it fails here too.
    if (line.Plugin.empty()) {
        return base::Fail("no plug-in file");
    }
    return line;
}

} // namespace nimbora::shell
