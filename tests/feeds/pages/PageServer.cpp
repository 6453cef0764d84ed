/*
 * Answers GET requests from a background thread by parsing the address and rendering the page at
 * the fixed time kNow. The constructor binds the port before it starts the thread, so Port() is
 * valid once it returns. The handler only reads the shared forecast, so requests need no lock.
 */
#include "tests/feeds/pages/PageServer.h"

#include "feeds/pages/DetailPage.h"
#include "feeds/pages/PageUnits.h"
#include "tests/feeds/pages/PageFixture.h"

#include <httplib.h>
#include <thread>

namespace nimbora::test {

struct PageServer::Impl {
    httplib::Server Server;
    std::thread Thread;
    int Port = 0;
    feeds::HourlyForecast Forecast = MoscowFixture();
};

PageServer::PageServer() : impl_(std::make_unique<Impl>()) {
    impl_->Server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        feeds::HtmlPage page;
        // The page's units come with its address, as the service reads them.
        const std::string path = req.target.substr(0, req.target.find('?'));
        // Without a question mark path is the whole target and the query stays empty; otherwise
        // the + 1 skips the mark itself.
        const std::string query =
            path.size() < req.target.size() ? req.target.substr(path.size() + 1) : "";
        auto request = feeds::ParseDetailPath(path);
        if (!request) {
            page = feeds::RenderNotFoundPage(feeds::LanguageOfPath(path));
        } else {
            request->Units =
                feeds::UnitsOfPageRequest(query, req.get_header_value("Accept-Language"));
            const bool fixture = request->TownId == kTownId;
            const bool known = fixture || request->TownId == kTownWithoutData;
            // Only the fixture town passes a forecast; a null one with known set means no data
            // yet.
            page = feeds::RenderDetailPage(*request, fixture ? &impl_->Forecast : nullptr, known,
                                           kNow);
        }
        res.status = page.Status;
        res.set_header("Content-Security-Policy", std::string(feeds::kPageSecurityPolicy));
        res.set_content(page.Body, std::string(feeds::kPageContentType));
    });
    impl_->Port = impl_->Server.bind_to_any_port("127.0.0.1");
    impl_->Thread = std::thread([this] { impl_->Server.listen_after_bind(); });
}

PageServer::~PageServer() {
    // Stopping makes the listening call return, so the join can finish. Both must come before
    // impl_ goes, since the thread uses it and a joinable std::thread must not be destroyed.
    impl_->Server.stop();
    impl_->Thread.join();
}

int PageServer::Port() const {
    return impl_->Port;
}

} // namespace nimbora::test
