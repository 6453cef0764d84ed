// veskel: the shell stand-in's host program.

#include "shell/app/CommandLine.h"
#include "shell/app/ConfigCommand.h"
#include "shell/app/DescribeCommand.h"
#include "shell/app/PluginLookup.h"
#include "shell/app/RunCommand.h"
#include "shell/app/SettingsCommand.h"

#include <iostream>
#include <malloc.h>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // One heap for all threads: the plug-in's refresh threads allocate little, and a heap of
    // their own each would keep its pages for the rest of the run.
    mallopt(M_ARENA_MAX, 1);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
        std::cout << nimbora::shell::kUsage << nimbora::shell::kHelp;
        return 0;
    }
    nimbora::base::Result<nimbora::shell::CommandLine> parsed =
        nimbora::shell::ParseCommandLine(args);
    if (!parsed) {
        std::cerr << "veskel: " << parsed.Error() << "\n" << nimbora::shell::kUsage;
        return 2;
    }
    nimbora::shell::CommandLine* line = &parsed.Value();
    nimbora::base::Result<std::string> plugin = nimbora::shell::FindPlugin(line->Plugin);
    if (!plugin) {
        std::cerr << "veskel: " << plugin.Error() << "\n";
        return 1;
    }
    line->Plugin = std::move(plugin).Value();
    if (line->Command == nimbora::shell::CommandLine::Command::Describe) {
        return nimbora::shell::Describe(line->Plugin, std::cout, std::cerr);
    }
    if (line->Command == nimbora::shell::CommandLine::Command::Config) {
        return nimbora::shell::Config(*line, std::cout, std::cerr);
    }
    if (line->Command == nimbora::shell::CommandLine::Command::Settings) {
        return nimbora::shell::OpenSettings(*line, std::cout, std::cerr);
    }
    return nimbora::shell::Run(*line, std::cout, std::cerr);
}
