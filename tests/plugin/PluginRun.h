#pragma once
// A scripted run of a real plug-in file in veskel: the loopback feed server answering
// proxy-style for the service's hosts, a skin drawn by the test, the store in the test's
// folder naming the server as the proxy, and the cache files in that folder too.

#include "tests/plugin/PluginStore.h"
#include "tests/plugin/SkinFolder.h"
#include "tests/plugin/VeskelOutput.h"
#include "tests/plugin/VeskelProcess.h"
#include "tests/support/FeedServer.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace nimbora::test {

// One language build of the plug-in, with the texts the shell prints for it (UTF-8).
struct Build {
    const char* Name;
    const char* Plugin; // the plug-in file
    const char* Module; // its module name: the file name without ".so"
    const char* Feed;   // a sample feed of its language
    const char* DetailHost;
    const char* Update;
    const char* Detail;
    const char* UpdateAll;
    const char* DetailAll;
    const char* Setup;
};

extern const Build kEnglish;
extern const Build kRussian;

class PluginRun : public ::testing::Test {
protected:
    explicit PluginRun(const Build& build);

    // Writes the store: the server as proxy, the skin, then `lines`.
    void Store(const StoreLines& lines, bool withHint = false);
    VeskelOutcome Run(const std::string& script);
    std::string StorePath() const;
    std::string ConfigDir() const { return temp.File("config"); }
    // The town's detail page, as the build's default template gives it, with the units the
    // window shows.
    std::string DetailAddress(int town, const char* units = "c,ms,mmhg") const;
    // The towns asked for, in ascending order: refreshes run on threads, in any order.
    std::vector<int> Requested() const { return Sorted(RequestedTowns(server.Requests())); }
    static std::vector<int> Sorted(std::vector<int> towns) {
        std::sort(towns.begin(), towns.end());
        return towns;
    }

    const Build& build;
    TempFolder temp;
    FeedServer server;
    Skin plainSkin;
    Skin hintSkin;
};

// The build of the parameter.
class EachBuild : public PluginRun, public ::testing::WithParamInterface<const Build*> {
protected:
    EachBuild() : PluginRun(*GetParam()) {}
};

class EnglishBuild : public PluginRun {
protected:
    EnglishBuild() : PluginRun(kEnglish) {}
};

std::string BuildName(const ::testing::TestParamInfo<const Build*>& info);

} // namespace nimbora::test
