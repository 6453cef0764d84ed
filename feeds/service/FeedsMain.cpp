// nimbora-feeds: the local feed service of the Nimbora widget, and its town search. See
// CommandLine.cpp for the commands.

#include "feeds/service/CommandLine.h"
#include "feeds/service/FindCommand.h"
#include "feeds/service/ServeCommand.h"

#include <iostream>

// Reads the arguments once and hands the Serve or Find options to the matching command, whose
// return value becomes the exit status; help and version are answered here.
int main(int argc, char** argv) {
    using nimbora::feeds::CommandLine;
    const CommandLine line =
        nimbora::feeds::ReadCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    switch (line.Command) {
    case CommandLine::Kind::Serve:
        return nimbora::feeds::RunServe(line.Serve);
    case CommandLine::Kind::Find:
        return nimbora::feeds::RunFind(line.Find);
    case CommandLine::Kind::Help:
        std::cout << nimbora::feeds::UsageText();
        return 0;
    case CommandLine::Kind::Version:
        std::cout << "nimbora-feeds " << NIMBORA_VERSION << "\n";
        return 0;
    // Leaves the switch for the shared ending below: problem and usage go to standard error, with
    // status 2.
    case CommandLine::Kind::Wrong:
        break;
    }
    std::cerr << "nimbora-feeds: " << line.Problem << "\n" << nimbora::feeds::UsageText();
    return 2;
}
