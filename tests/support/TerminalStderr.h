#pragma once
// Puts a pseudo-terminal in the place of this process's standard error for the object's
// lifetime, as a run from a terminal has it, and gives back what reached it. Line feeds are
// left as they are (raw mode).
//
// Threads: made and read on one thread; any thread may write to standard error meanwhile.

#include <string>

namespace nimbora::test {

class TerminalStderr {
public:
    TerminalStderr();
    ~TerminalStderr(); // standard error is what it was before
    TerminalStderr(const TerminalStderr&) = delete;
    TerminalStderr& operator=(const TerminalStderr&) = delete;

    bool Ok() const { return master_ >= 0; }
    // What reached the terminal since the last call (nothing waits for more).
    std::string Take();

private:
    int master_ = -1;
    int saved_ = -1;
};

} // namespace nimbora::test
