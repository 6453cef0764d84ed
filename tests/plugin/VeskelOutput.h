#pragma once
// What a veskel run printed, read back: the window lists of its print lines, and lines by
// their start; and which towns the feed server was asked for.

#include <string>
#include <vector>

namespace nimbora::test {

struct PrintedWindow {
    int Number = 0;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool Visible = false;
    int UserFlag = 0;
    std::string Rest; // what follows the user flag (flags, z-order, hints)
};

// Each print's windows, in the order printed ("no windows" gives an empty list).
std::vector<std::vector<PrintedWindow>> PrintedLists(const std::string& out);
// The window of that number in a list; throws when it is not there.
const PrintedWindow& Window(const std::vector<PrintedWindow>& list, int number);
// The output's lines that start with `start`, in order.
std::vector<std::string> LinesStarting(const std::string& out, const std::string& start);

// The town ids of the feed addresses in the request heads ("/xml/05_1.xml" is town 5).
std::vector<int> RequestedTowns(const std::vector<std::string>& requestHeads);

} // namespace nimbora::test
