/*
 * Writes a line for each menu, message box and opened address that the offscreen backend newly
 * records. The backend's observer calls Report, which continues each list from the count already
 * seen; the counts start at the current sizes, so earlier records are skipped.
 */
#include "shell/app/EventReport.h"

#include "shell/app/WindowReport.h"
#include "shell/settings/TerminalText.h"

namespace nimbora::shell {

EventReport::EventReport(OffscreenBackend& backend, std::ostream& out)
    : backend_(backend), out_(out), menusSeen_(backend.Menus().size()),
      boxesSeen_(backend.MessageBoxes().size()), urlsSeen_(backend.OpenedUrls().size()) {
    backend_.SetObserver([this] { Report(); });
}

EventReport::~EventReport() {
    // The observer holds `this`, so it must go before the object does.
    backend_.SetObserver(nullptr);
}

void EventReport::Report() {
    const auto& menus = backend_.Menus();
    for (; menusSeen_ < menus.size(); ++menusSeen_) {
        const MenuRecord& record = menus[menusSeen_];
        out_ << DescribeMenu(record.Menu) << " -> "
             << (record.Chosen ? std::to_string(record.Chosen) : "dismissed") << std::endl;
    }
    const auto& boxes = backend_.MessageBoxes();
    for (; boxesSeen_ < boxes.size(); ++boxesSeen_) {
        out_ << DescribeMessageBox(boxes[boxesSeen_]) << " -> " << boxes[boxesSeen_].Answer
             << std::endl;
    }
    const auto& urls = backend_.OpenedUrls();
    for (; urlsSeen_ < urls.size(); ++urlsSeen_) {
        out_ << "open " << Quoted(urls[urlsSeen_]) << std::endl;
    }
}

} // namespace nimbora::shell
