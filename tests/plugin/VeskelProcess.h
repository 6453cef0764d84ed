#pragma once
// The veskel program run as a user runs it: arguments, added environment, the script on a
// pipe (written while it runs) or from a file, and the output caught in files. The process
// is ended on every path: the destructor kills one that still runs and waits for it.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

namespace nimbora::test {

class VeskelProcess {
public:
    // Starts `program` with the arguments; its standard input is a pipe of this object.
    VeskelProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& extraEnv = {});
    ~VeskelProcess();
    VeskelProcess(const VeskelProcess&) = delete;
    VeskelProcess& operator=(const VeskelProcess&) = delete;

    pid_t Pid() const { return pid_; }
    void Write(const std::string& text);
    void CloseInput();
    // Waits for the end, at most `limit`; false (and the process killed) when it ran longer.
    bool Wait(std::chrono::milliseconds limit);
    // After Wait: the exit status, or -1 when it did not exit normally.
    int Status() const { return status_; }
    std::string Out() const;
    std::string Err() const;

private:
    std::string folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int pidfd_ = -1;
    int status_ = -1;
    bool ended_ = false;
};

struct VeskelOutcome {
    int status = -1;
    std::string out;
    std::string err;
};

// veskel run --offscreen --config-dir CONFIG --script (the lines) PLUGIN, waiting for its end
// (killed after `limit`).
VeskelOutcome RunScript(const std::string& plugin, const std::string& configDir,
                        const std::string& script,
                        std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace nimbora::test
