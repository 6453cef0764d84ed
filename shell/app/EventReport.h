#pragma once
// Reports on the output what the plug-in shows through the offscreen backend, as it happens:
// each menu with the item chosen, each message box with its answer, each address opened.
//
// Threads: the user-interface thread: the backend calls its observer there, and the report
// reads the window system (WindowReport.h).

#include "shell/backends/offscreen/OffscreenBackend.h"

#include <ostream>

namespace nimbora::shell {

class EventReport {
public:
    EventReport(OffscreenBackend& backend, std::ostream& out);
    ~EventReport();
    EventReport(const EventReport&) = delete;
    EventReport& operator=(const EventReport&) = delete;

private:
    void Report();

    OffscreenBackend& backend_;
    std::ostream& out_;
    std::size_t menusSeen_ = 0;
    std::size_t boxesSeen_ = 0;
    std::size_t urlsSeen_ = 0;
};

} // namespace nimbora::shell
