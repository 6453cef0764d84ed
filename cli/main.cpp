// The nimbora command: the plug-in's forecast reader and templates for scripts, status
// bars and diagnostics. Built once per language (NIMBORA_PROGRAM names the build).

#include "cli/ExitCodes.h"
#include "cli/FormatCommand.h"
#include "cli/ParseCommand.h"
#include "cli/ShowCommand.h"
#include "cli/Usage.h"
#include "lang/nimbora_lang.h"

#include <cstdio>
#include <string>
#include <vector>

namespace nimbora {
const char* const ProgramName = NIMBORA_PROGRAM;
} // namespace nimbora

int main(int argc, char** argv) {
    using namespace nimbora;
    if (argc < 2) {
        PrintUsage(stderr);
        return kExitUsage;
    }
    const std::string command = argv[1];
    const std::vector<std::string> args(argv + 2, argv + argc);

    int status = kExitUsage;
    if (command == "parse") {
        status = RunParseCommand(args);
    } else if (command == "format") {
        status = RunFormatCommand(args);
    } else if (command == "default-template") {
        if (!args.empty()) {
            std::fprintf(stderr, "nimbora: default-template takes no arguments\n");
        } else {
            // The build's own bytes, so that scripts can hand them to format unchanged.
            std::fputs(DefaultTextFormat, stdout);
            std::fputc('\n', stdout);
            return kExitOk;
        }
    } else if (command == "show") {
        status = RunShowCommand(args);
    } else if (command == "help" || command == "--help" || command == "-h") {
        PrintUsage(stdout);
        return kExitOk;
    } else {
        std::fprintf(stderr, "%s: unknown command %s\n", ProgramName, command.c_str());
    }
    if (status == kExitUsage) {
        PrintUsage(stderr);
    }
    return status;
}
