// The line the plug-in's traces and unseen errors become: one line, readable, harmless on a
// terminal, naming the plug-in.
#include "shell/veskelex/PluginLog.h"

#include <gtest/gtest.h>

namespace nimbora::shell {
namespace {

TEST(PluginLog, ALineNamesThePlugInAndStaysOneHarmlessLine) {
    SetLoggedPluginName("");
    EXPECT_EQ(PluginLogLine("TUpdateTHread.Execute"), "veskel: plug-in: TUpdateTHread.Execute");
    SetLoggedPluginName("libnimbora-ru");
    // Windows-1251 text as the windows show it; the plug-in's CR and a line feed as blanks;
    // a terminal's commands escaped.
    EXPECT_EQ(PluginLogLine("\xCE\xF8\xE8\xE1\xEA\xE0\r\n\x1B[2J\x07"),
              "veskel: libnimbora-ru: Ошибка  \\x1B[2J\\x07");
    SetLoggedPluginName("");
}

} // namespace
} // namespace nimbora::shell
