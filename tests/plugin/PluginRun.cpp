/*
 * Prepares and starts plug-in runs for the tests. The constructor makes the config folder, draws
 * both skins and sets the local server to answer with the build's sample feed. A test then writes
 * its store and runs a script, in that order, as both use the same config folder.
 */
#include "tests/plugin/PluginRun.h"
#include "tests/support/Files.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace nimbora::test {

const Build kEnglish = {
    "en",     PLUGIN_EN,   "libnimbora-en", SAMPLE_FEED_EN,    EN_PDA_HOST,
    "Update", "Detail...", "Update all",    "Detail all city", "Setup",
};
const Build kRussian = {
    "ru",       PLUGIN_RU,     "libnimbora-ru", SAMPLE_FEED_RU,        RU_PDA_HOST,
    "Обновить", "Подробно...", "Обновить все",  "Подробно все города", "Настройки",
};

PluginRun::PluginRun(const Build& b) : build(b) {
    ::mkdir(ConfigDir().c_str(), 0700);
    plainSkin = DrawSkin(temp.Path(), false);
    hintSkin = DrawSkin(temp.File("hint"), true);
    server.Serve(FeedAnswer::Ok(ReadFile(build.Feed)));
}

std::string PluginRun::StorePath() const {
    // The store is named after the module, for example libnimbora-en.ini.
    return ConfigDir() + "/" + build.Module + ".ini";
}

void PluginRun::Store(const StoreLines& lines, bool withHint) {
    // Names the test's own server as the proxy, so each store written here carries its address.
    StoreLines all = {{"ProxyAdress", server.Address()}};
    for (const auto& line : SkinLines(withHint ? hintSkin : plainSkin)) {
        all.push_back(line);
    }
    all.insert(all.end(), lines.begin(), lines.end());
    WriteStore(StorePath(), all);
}

VeskelOutcome PluginRun::Run(const std::string& script) {
    return RunScript(build.Plugin, ConfigDir(), script);
}

std::string PluginRun::DetailAddress(int town, const char* units) const {
    return std::string("http://") + build.DetailHost + "/e" + std::to_string(town) +
           ".htm?units=" + units;
}

std::string BuildName(const ::testing::TestParamInfo<const Build*>& info) {
    return info.param->Name;
}

} // namespace nimbora::test
