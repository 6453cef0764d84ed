/*
 * Turns the text that veskel prints, and the heads of HTTP requests, into values a test can
 * compare. Each function makes one pass over its input and keeps no state between calls.
 * PrintedLists groups the window lines by print, and Window then finds one entry in such a group.
 */
#include "tests/plugin/VeskelOutput.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace nimbora::test {

std::vector<std::vector<PrintedWindow>> PrintedLists(const std::string& out) {
    std::vector<std::vector<PrintedWindow>> lists;
    std::istringstream lines(out);
    std::string line;
    bool inList = false;
    while (std::getline(lines, line)) {
        // Stands for a whole print, so an empty list keeps the indexes in step with the prints.
        if (line == "no windows") {
            lists.emplace_back();
            inList = false;
            continue;
        }
        if (inList && line.starts_with("  ")) {
            continue; // a layer, text or hint line of the window above
        }
        PrintedWindow w;
        char shown[16] = {};
        int used = 0;
        // Seven values count: %*s skips the handle, and %n, which is not counted, gives the offset
        // where Rest begins.
        if (std::sscanf(line.c_str(), "window %d handle %*s at %d,%d size %dx%d %15s userflag %d%n",
                        &w.Number, &w.X, &w.Y, &w.Width, &w.Height, shown, &w.UserFlag,
                        &used) != 7) {
            inList = false;
            continue;
        }
        w.Visible = std::string(shown) == "visible";
        w.Rest = line.substr(static_cast<std::size_t>(used));
        // Window 1 opens a new list even right after another list, so two prints with nothing
        // between them stay apart.
        if (!inList || w.Number == 1) {
            lists.emplace_back();
            inList = true;
        }
        lists.back().push_back(w);
    }
    return lists;
}

const PrintedWindow& Window(const std::vector<PrintedWindow>& list, int number) {
    for (const PrintedWindow& w : list) {
        if (w.Number == number) {
            return w;
        }
    }
    throw std::out_of_range("no window " + std::to_string(number) + " in the list");
}

std::vector<std::string> LinesStarting(const std::string& out, const std::string& start) {
    std::vector<std::string> found;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with(start)) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<int> RequestedTowns(const std::vector<std::string>& requestHeads) {
    std::vector<int> towns;
    for (const std::string& head : requestHeads) {
        // Only the request line is searched, so a header cannot pass for the address.
        const std::string requestLine = head.substr(0, head.find('\r'));
        const std::size_t at = requestLine.find("/xml/");
        int town = 0;
        if (at != std::string::npos &&
            std::sscanf(requestLine.c_str() + at, "/xml/%d_1.xml", &town) == 1) {
            towns.push_back(town);
        } else {
            // Keeps one entry per request.
            towns.push_back(-1); // not a feed address
        }
    }
    return towns;
}

} // namespace nimbora::test
