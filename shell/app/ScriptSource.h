#pragma once
// The lines of a script, read as they are needed, so that a script on standard input can be
// typed while the plug-in runs. Blank lines and lines starting with "#" are skipped. A line
// and the whole script are bounded, so that an endless source (a device, a stream that
// never ends a line) ends the run with an error instead of filling the memory. While it
// waits for input it also watches a stop descriptor (StopSignals.h): once that is readable
// the script ends where it is, even with its input still open. Used on the user-interface
// thread only.

#include <cstddef>
#include <optional>
#include <string>

namespace nimbora::shell {

struct ScriptLine {
    int Number = 0; // from 1
    std::string Text;
};

class ScriptSource {
public:
    static constexpr std::size_t kMaxLineBytes = 64 * 1024;
    static constexpr std::size_t kMaxScriptBytes = 16 * 1024 * 1024;

    // Reads the descriptor (not taken over); -1 for stopFd watches nothing.
    ScriptSource(int fd, int stopFd) : fd_(fd), stopFd_(stopFd) {}

    // The next command line without taking it; null at the end, when stopped, or past a
    // limit, which Error() then names.
    const ScriptLine* Peek();
    void Take() { next_.reset(); }

    const std::string& Error() const { return error_; }
    bool Stopped() const { return stopped_; }

private:
    // One line without its line feed; false at the end of the input, when stopped or past a
    // limit.
    bool ReadLine(std::string& text);
    // More input into buffer_; false at the end, when stopped or on a read error.
    bool Fill();

    int fd_;
    int stopFd_;
    std::string buffer_;
    std::size_t used_ = 0; // bytes of buffer_ taken already
    bool ended_ = false;
    bool stopped_ = false;
    std::optional<ScriptLine> next_;
    int number_ = 0;
    std::size_t bytes_ = 0;
    std::string error_;
};

} // namespace nimbora::shell
