#include "tests/feeds/pages/PageServer.h"

#include "feeds/pages/DetailPage.h"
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
        const auto request = feeds::ParseDetailPath(req.target);
        if (!request) {
            page = feeds::RenderNotFoundPage(feeds::LanguageOfPath(req.target));
        } else {
            const bool fixture = request->TownId == kTownId;
            const bool known = fixture || request->TownId == kTownWithoutData;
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
    impl_->Server.stop();
    impl_->Thread.join();
}

int PageServer::Port() const {
    return impl_->Port;
}

} // namespace nimbora::test
