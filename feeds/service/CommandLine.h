#pragma once
// The command line of nimbora-feeds, read into what each command needs. Pure functions:
// the main thread calls them once.

#include "feeds/front/ClientNetworks.h"

#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {

struct ServeOptions {
    std::string Host = "127.0.0.1"; // numeric; IPv6 in brackets
    int Port = 47211;               // 0: a free port
    // The networks beyond loopback whose clients are answered: only with --allow, which a
    // --listen address beyond loopback needs.
    std::optional<ClientNetworks> Allow;
    std::string PortFile;
    std::string Source = "open-meteo"; // or "met-norway", "samples"
    std::string ApiBase;               // replaces the provider's scheme and host
    std::string CacheDir;              // empty: the default folder
    std::string SamplesDir;
    std::optional<int> IdleExit; // seconds; default: 600 when systemd passed the socket
    int ProviderTimeout = 30;    // seconds, for each provider request
    bool Verbose = false;
    // Keeps running when the process that started it ends: a desktop's autostart launcher
    // may end at once. Otherwise the service ends with it (a script, a test).
    bool OutliveParent = false;
};

struct FindOptions {
    std::string Name;
    std::string Language = "en";
    std::string ApiBase; // set: the provider is asked directly, not the service
    std::string Service; // "127.0.0.1:PORT"; empty: NIMBORA_FEEDS_ADDRESS or the default
    int Count = 10;
};

struct CommandLine {
    enum class Kind { Serve, Find, Help, Version, Wrong } Command = Kind::Wrong;
    ServeOptions Serve;
    FindOptions Find;
    std::string Problem; // what is wrong, for Wrong
};

CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

// The --help text, with the provider's credit.
std::string UsageText();

} // namespace nimbora::feeds
