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
        std::cout << nimbora::kUsage << nimbora::kHelp;
        return 0;
    }
    std::string error;
    std::optional<nimbora::CommandLine> line = nimbora::ParseCommandLine(args, error);
    if (!line) {
        std::cerr << "veskel: " << error << "\n" << nimbora::kUsage;
        return 2;
    }
    const std::optional<std::string> plugin = nimbora::FindPlugin(line->plugin, error);
    if (!plugin) {
        std::cerr << "veskel: " << error << "\n";
        return 1;
    }
    line->plugin = *plugin;
    if (line->command == nimbora::CommandLine::Command::Describe) {
        return nimbora::Describe(line->plugin, std::cout, std::cerr);
    }
    if (line->command == nimbora::CommandLine::Command::Config) {
        return nimbora::Config(*line, std::cout, std::cerr);
    }
    if (line->command == nimbora::CommandLine::Command::Settings) {
        return nimbora::OpenSettings(*line, std::cout, std::cerr);
    }
    return nimbora::Run(*line, std::cout, std::cerr);
}
