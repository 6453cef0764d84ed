/*
 * Turns the argument list into a CommandLine value. Mistakes are not printed here: they come back
 * as a value of kind Wrong with the text in Problem. ReadCommandLine picks the command and walks
 * the options, while the small Read functions check one value each and either fill their target or
 * set the problem and return false. Rules that depend on several options are checked after the
 * walk, so the order of the options does not matter to them.
 */
#include "feeds/service/CommandLine.h"

#include <arpa/inet.h>
#include <charconv>
#include <netinet/in.h>

namespace nimbora::feeds {
namespace {

// The whole text must be a number within low and high, both included. "80x", "+5", an empty text
// and a number too large for int all give nothing.
std::optional<int> Number(const std::string& text, int low, int high) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

bool IsLoopbackHost(const std::string& host) {
    return host == "127.0.0.1" || host == "[::1]";
}

// "ADDRESS:PORT": a numeric address (IPv6 in brackets), or localhost for 127.0.0.1.
bool ReadListen(const std::string& text, ServeOptions& options, std::string& problem) {
    // The last colon is the one before the port, as an IPv6 address has colons of its own:
    // "[::1]:47211" splits into "[::1]" and "47211". Without a colon, host and port stay empty and
    // the check below refuses the text.
    const std::size_t colon = text.rfind(':');
    std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
    const std::optional<int> port =
        colon == std::string::npos ? std::nullopt : Number(text.substr(colon + 1), 0, 65535);
    if (host == "localhost") {
        host = "127.0.0.1";
    }
    // Differs from host only if brackets were removed, which the next check uses to tell the two
    // address families apart.
    const std::string bare = host.size() > 2 && host.front() == '[' && host.back() == ']'
                                 ? host.substr(1, host.size() - 2)
                                 : host;
    in6_addr address{};
    const bool numeric = (bare == host && inet_pton(AF_INET, host.c_str(), &address) == 1) ||
                         (bare != host && inet_pton(AF_INET6, bare.c_str(), &address) == 1);
    if (!port || !numeric) {
        problem = "--listen wants a numeric ADDRESS:PORT, such as 127.0.0.1:47211 (loopback, "
                  "the default) or [::1]:47211";
        return false;
    }
    // Written only after both checks have passed, so a refused text leaves the options as they
    // were.
    options.Host = host;
    options.Port = *port;
    return true;
}

// The service to ask: on loopback only, as it listens.
bool ReadService(const std::string& text, std::string& into, std::string& problem) {
    // A scratch object: ReadListen does the parsing, and only its host and port are used.
    ServeOptions listen;
    // Port 0 is fine for listening, where it means any free port, but nothing can be asked there.
    // "localhost:47211" passes, because ReadListen has rewritten the host. The message of
    // ReadListen is replaced, as it speaks of --listen.
    if (!ReadListen(text, listen, problem) || listen.Port == 0 || listen.Host != "127.0.0.1") {
        problem = "--service wants 127.0.0.1:PORT";
        return false;
    }
    into = "127.0.0.1:" + std::to_string(listen.Port);
    return true;
}

bool ReadApiBase(const std::string& text, std::string& into, std::string& problem) {
    // A base with a query or fragment is refused, since a path joined after "?" or "#" would no
    // longer be read as a path.
    if (!(text.starts_with("http://") || text.starts_with("https://")) ||
        text.find_first_of("?# ") != std::string::npos) {
        problem = "--api-base wants a scheme and host, such as http://127.0.0.1:8080";
        return false;
    }
    into = text;
    return true;
}

CommandLine Wrong(std::string problem) {
    CommandLine line;
    line.Command = CommandLine::Kind::Wrong;
    line.Problem = std::move(problem);
    return line;
}

} // namespace

std::string UsageText() {
    // The options and limits are repeated here as plain text. A change to what ReadCommandLine
    // accepts, or to a default, has to be made here too.
    return "usage: nimbora-feeds serve [--listen ADDRESS:PORT [--allow CIDR,...]]\n"
           "                           [--port-file FILE]\n"
           "                           [--source open-meteo|met-norway|samples] [--api-base URL]\n"
           "                           [--cache-dir DIR] [--samples DIR] [--idle-exit SECONDS]\n"
           "                           [--provider-timeout SECONDS] [--verbose]\n"
           "                           [--outlive-parent]\n"
           "       nimbora-feeds find NAME [--lang en|ru] [--count N] [--service 127.0.0.1:PORT]\n"
           "                          [--api-base URL]\n"
           "\n"
           "serve answers the Nimbora plug-in's feed requests on loopback, as its proxy\n"
           "(ProxyAdress=127.0.0.1:47211) or as a plain server: GET /xml/ID_1.xml. Town ids\n"
           "are GeoNames ids (find prints them); id 1 is the town of this computer's time\n"
           "zone. --listen with port 0 takes a free port and prints it; an address beyond\n"
           "loopback serves a LAN and needs --allow with its networks (192.168.1.0/24).\n"
           "--source met-norway\n"
           "takes the forecast from MET Norway instead (towns still from Open-Meteo's\n"
           "geocoding); --source samples serves the sample feeds re-dated to today, without\n"
           "a network. --api-base replaces the scheme and host of every provider address.\n"
           "Forecasts are kept\n"
           "30 minutes in --cache-dir (default $XDG_CACHE_HOME/nimbora-feeds). Started by\n"
           "systemd with a socket, it ends after --idle-exit seconds without requests\n"
           "(600 by default; 0 never). Started by hand it ends with the process that\n"
           "started it, unless --outlive-parent (the desktop's autostart entry) says not to.\n"
           "\n"
           "find prints the towns that match NAME, best first: id, name, region, country\n"
           "and coordinates. It asks the service's town search (GET /search?name=NAME), at\n"
           "--service, else NIMBORA_FEEDS_ADDRESS, else 127.0.0.1:47211; when no service\n"
           "answers there, or with --api-base, it asks the geocoding itself. Put an id into\n"
           "the widget's store with\n"
           "    veskel config nimbora-en tounid=ID\n"
           "\n"
           "Weather data by Open-Meteo (https://open-meteo.com/), licensed under CC BY 4.0;\n"
           "town names from GeoNames through Open-Meteo's geocoding. With --source\n"
           "met-norway: weather data by MET Norway (https://api.met.no/), CC BY 4.0.\n";
}

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    // Must come before arguments[0] is read. The list starts with the command, not with the
    // program's name.
    if (arguments.empty()) {
        return Wrong("a command is missing");
    }
    const std::string& command = arguments[0];
    if (command == "--help" || command == "-h" || command == "help") {
        line.Command = CommandLine::Kind::Help;
        return line;
    }
    if (command == "--version") {
        line.Command = CommandLine::Kind::Version;
        return line;
    }
    if (command != "serve" && command != "find") {
        return Wrong("unknown command " + command);
    }
    // From here on Command also decides which options are known: --listen after find, or --lang
    // after serve, is an unknown argument.
    line.Command = command == "serve" ? CommandLine::Kind::Serve : CommandLine::Kind::Find;
    std::string problem;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // Moves i on to the value, so it may be called once per option and only when hasValue is
        // true. The next argument is taken whatever it looks like: "--cache-dir --verbose" names a
        // folder "--verbose". An option that lacks its value fails the hasValue tests and ends as
        // an unknown argument.
        const auto value = [&]() -> const std::string& { return arguments[++i]; };
        // Help wins over whatever follows it, but a mistake before it is reported first, since the
        // walk stops there.
        if (arg == "--help" || arg == "-h") {
            line.Command = CommandLine::Kind::Help;
            return line;
        }
        // Handled before the commands part ways, because both take it; the reference selects the
        // field of the current command.
        if (arg == "--api-base" && hasValue) {
            std::string& into =
                line.Command == CommandLine::Kind::Serve ? line.Serve.ApiBase : line.Find.ApiBase;
            if (!ReadApiBase(value(), into, problem)) {
                return Wrong(problem);
            }
        } else if (line.Command == CommandLine::Kind::Find) {
            if (arg == "--lang" && hasValue) {
                line.Find.Language = value();
                if (line.Find.Language != "en" && line.Find.Language != "ru") {
                    return Wrong("--lang wants en or ru");
                }
            } else if (arg == "--service" && hasValue) {
                if (!ReadService(value(), line.Find.Service, problem)) {
                    return Wrong(problem);
                }
            } else if (arg == "--count" && hasValue) {
                const std::optional<int> count = Number(value(), 1, 100);
                if (!count) {
                    return Wrong("--count wants 1 to 100");
                }
                line.Find.Count = *count;
            } else if (!arg.starts_with("--") && line.Find.Name.empty()) {
                line.Find.Name = arg;
            } else {
                return Wrong("unknown argument " + arg);
            }
        } else if (arg == "--listen" && hasValue) {
            // Only the form of the address is judged here. Whether it may be used without --allow
            // is decided after the loop.
            if (!ReadListen(value(), line.Serve, problem)) {
                return Wrong(problem);
            }
        } else if (arg == "--allow" && hasValue) {
            base::Result<ClientNetworks> allowed = ParseClientNetworks(value());
            if (!allowed) {
                // The parser's own message is passed on; the networks are moved out of the result
                // only once it is known to hold them.
                return Wrong(allowed.Error());
            }
            line.Serve.Allow = std::move(allowed).Value();
        } else if (arg == "--port-file" && hasValue) {
            line.Serve.PortFile = value();
        } else if (arg == "--source" && hasValue) {
            line.Serve.Source = value();
            if (line.Serve.Source != "open-meteo" && line.Serve.Source != "met-norway" &&
                line.Serve.Source != "samples") {
                return Wrong("--source wants open-meteo, met-norway or samples");
            }
        } else if (arg == "--cache-dir" && hasValue) {
            line.Serve.CacheDir = value();
        } else if (arg == "--samples" && hasValue) {
            line.Serve.SamplesDir = value();
        } else if (arg == "--idle-exit" && hasValue) {
            line.Serve.IdleExit = Number(value(), 0, 86400);
            // Tests whether there is a number, not whether it is zero: 0 is valid and means that
            // the service does not end when idle.
            if (!line.Serve.IdleExit) {
                return Wrong("--idle-exit wants 0 to 86400 seconds");
            }
        } else if (arg == "--provider-timeout" && hasValue) {
            // Read into a local first, so that a refused value can be told from a number before
            // the field is set.
            const std::optional<int> seconds = Number(value(), 1, 30);
            if (!seconds) {
                return Wrong("--provider-timeout wants 1 to 30 seconds");
            }
            line.Serve.ProviderTimeout = *seconds;
        } else if (arg == "--verbose") {
            line.Serve.Verbose = true;
        } else if (arg == "--outlive-parent") {
            line.Serve.OutliveParent = true;
        } else {
            return Wrong("unknown argument " + arg);
        }
    }
    if (line.Command == CommandLine::Kind::Serve && !IsLoopbackHost(line.Serve.Host) &&
        !line.Serve.Allow) {
        return Wrong("the service listens on loopback only unless --allow names the networks "
                     "it serves (such as --allow 192.168.1.0/24), not on " +
                     line.Serve.Host);
    }
    // The name may stand anywhere among the options, so its absence is known only here.
    if (line.Command == CommandLine::Kind::Find && line.Find.Name.empty()) {
        return Wrong("find wants a NAME");
    }
    return line;
}

} // namespace nimbora::feeds
