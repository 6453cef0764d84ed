#pragma once
// Runs a program with its standard output and error on a pseudo-terminal, as a person at a
// terminal runs it, and returns what the terminal received; line feeds are not turned into
// CR LF, so the bytes are the program's own. Without typing its standard input is
// /dev/null; with it, standard input is the terminal too, which echoes what is typed unless
// the program turns that off, and the text is typed once the prompt has been shown. A
// program that runs longer than the limit is killed.

#include <chrono>
#include <string>
#include <vector>

namespace nimbora::test {

struct TerminalRun {
    int Status = -1;   // exit status, or -1 when it did not exit normally
    std::string Shown; // standard output and error as they reached the terminal
};

struct Typing {
    std::string After; // typed once the terminal shows this
    std::string Text;
};

TerminalRun RunOnTerminal(const std::vector<std::string>& argv, const Typing* typing = nullptr,
                          std::chrono::milliseconds limit = std::chrono::seconds(60));

} // namespace nimbora::test
