#pragma once
// Where the plug-in's traces and the errors that no window shows go, so that nothing fails
// silently: the system log (which the journal collects), and standard error when that is a
// terminal (a run from a terminal), each as one line "veskel: NAME: text" with the
// plug-in's name. The plug-in's code-page text is shown as UTF-8, as its windows show it,
// with control characters escaped, so a line stays one line and no byte of it reaches a
// terminal as a command.
//
// Threads: any thread (refresh threads trace); the name is locked.

#include <string>
#include <string_view>

namespace nimbora::shell {

enum class LogPriority {
    Trace, // the plug-in's TraceLog
    Error, // an error no window shows
};

// Names the plug-in whose lines follow (its module name, "libnimbora-en"); the host sets it
// before the plug-in starts. Until then lines name "plug-in".
void SetLoggedPluginName(std::string_view name);

// Writes one line of the plug-in's code-page text, as the comment above says.
void LogPluginLine(LogPriority priority, std::string_view codePageText);

// One line of UTF-8 text for the system log alone, for what the shell also says on its
// standard error.
void LogToSystem(LogPriority priority, std::string_view utf8);

// The line as standard error gets it, without its line feed: "veskel: NAME: text".
std::string PluginLogLine(std::string_view codePageText);

} // namespace nimbora::shell
