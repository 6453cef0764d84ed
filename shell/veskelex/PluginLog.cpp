#include "shell/veskelex/PluginLog.h"

#include "base/text/ControlText.h"
#include "shell/veskelex/TextCodec.h"

#include <cstdio>
#include <mutex>
#include <syslog.h>
#include <unistd.h>

namespace nimbora::shell {
namespace {

// The module's one piece of state: whose lines these are.
struct LogState {
    std::mutex Mutex;
    std::string PluginName = "plug-in";
};

LogState& State() {
    static LogState state;
    return state;
}

std::string PluginName() {
    LogState& state = State();
    const std::lock_guard<std::mutex> lock(state.Mutex);
    return state.PluginName;
}

} // namespace

void SetLoggedPluginName(std::string_view name) {
    LogState& state = State();
    const std::lock_guard<std::mutex> lock(state.Mutex);
    state.PluginName = name.empty() ? "plug-in" : std::string(name);
}

std::string PluginLogLine(std::string_view codePageText) {
    // A line break of the text (the plug-in's is CR) would start a line that names nobody.
    std::string text = DecodeText(codePageText, kShellCodePage);
    for (char& c : text) {
        c = c == '\r' || c == '\n' ? ' ' : c;
    }
    return "veskel: " + PluginName() + ": " +
           text::EscapeControls(text, text::StrayHighBytes::Escape);
}

void LogToSystem(LogPriority priority, std::string_view utf8) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("veskel", LOG_PID, LOG_USER); });
    syslog(priority == LogPriority::Error ? LOG_WARNING : LOG_INFO, "%.*s",
           static_cast<int>(utf8.size()), utf8.data());
}

void LogPluginLine(LogPriority priority, std::string_view codePageText) {
    const std::string line = PluginLogLine(codePageText);
    // The system log names the program itself; the line still names the plug-in.
    LogToSystem(priority, std::string_view(line).substr(sizeof "veskel: " - 1));
    if (isatty(STDERR_FILENO) != 0) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

} // namespace nimbora::shell
