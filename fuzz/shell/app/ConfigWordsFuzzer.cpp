// `veskel config PLUGIN KEY=VALUE ...` with any words, one a line of the input, on the real
// plug-in's settings table and a store in a private folder. A call that succeeds wrote values
// that read back: each key prints as KEY=TEXT, and KEY=TEXT given again is taken and prints
// the same. A call that fails leaves the store's bytes as they were.

#include "shell/app/CommandLine.h"
#include "shell/app/ConfigCommand.h"
#include "shell/app/PluginSettings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kMaxWords = 8;
std::string configDir;
std::string storePath;

void Check(bool condition, const char* what, const std::string& detail = {}) {
    if (!condition) {
        std::fprintf(stderr, "config words fuzzer: %s %s\n", what, detail.c_str());
        std::abort();
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int Config(std::vector<std::string> words, std::string& out) {
    nimbora::shell::CommandLine line;
    line.Command = nimbora::shell::CommandLine::Command::Config;
    line.Plugin = NIMBORA_PLUGIN;
    line.ConfigDir = configDir;
    line.Settings = std::move(words);
    std::ostringstream printed;
    std::ostringstream errors;
    const int status = nimbora::shell::Config(line, printed, errors);
    out = printed.str();
    return status;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/nimbora-config-fuzz-XXXXXX";
    Check(mkdtemp(pattern) != nullptr, "no temporary folder");
    configDir = pattern;
    // Loaded for good: each call loads and unloads the plug-in, and an instrumented library
    // that goes away takes libFuzzer's counters with it.
    Check(dlopen(NIMBORA_PLUGIN, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) != nullptr,
          "the plug-in does not load");
    // A password given as "-" is read from standard input: an empty one here.
    Check(std::freopen("/dev/null", "r", stdin) != nullptr, "no /dev/null");
    nimbora::shell::CommandLine line;
    line.Plugin = NIMBORA_PLUGIN;
    line.ConfigDir = configDir;
    storePath = nimbora::shell::StorePathFor(line);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    for (std::string word; words.size() < kMaxWords && std::getline(in, word);) {
        words.push_back(word);
    }
    // Every run starts from the same store.
    {
        std::ofstream store(storePath, std::ios::binary | std::ios::trunc);
        store << "[Nimbora]\ntounid=27612\nTextRect0=10,4,172,22\n";
    }
    const std::string before = ReadFile(storePath);
    std::string out;
    const int status = Config(words, out);
    if (status != 0) {
        Check(ReadFile(storePath) == before, "a refused call changed the store");
        return 0;
    }
    for (const std::string& word : words) {
        const std::size_t equals = word.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = word.substr(0, equals);
        std::string printed;
        Check(Config({key}, printed) == 0, "a key just written does not print", key);
        Check(printed.rfind(key + "=", 0) == 0 && printed.back() == '\n',
              "a value just written does not read back", printed);
        // What shows is taken back and shows the same: a text may change its code page on
        // the way (a typed text is kept in the shell's code page when it fits), never what
        // it says.
        const std::string again = printed.substr(0, printed.size() - 1);
        std::string ignored;
        Check(Config({again}, ignored) == 0, "the printed value is not taken back", again);
        std::string reprinted;
        Check(Config({key}, reprinted) == 0 && reprinted == printed,
              "the printed value taken back shows otherwise", again + " / " + reprinted);
    }
    return 0;
}
