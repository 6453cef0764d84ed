/*
 * Fills a town id into a page address and, when both the host in that address and the given
 * service are loopback HOST:PORT values, swaps the one for the other. The same check filters the
 * environment variable and guards the replacement.
 */
#include "window/DetailAddress.h"

#include "forecast/sparfunc.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace nimbora {
namespace {

constexpr std::string_view kScheme = "http://";

// HOST:PORT with a loopback host (127.0.0.0/8 written out, or localhost) and a port.
bool IsLoopbackService(std::string_view address) {
    const std::size_t colon = address.rfind(':');
    if (colon == std::string_view::npos || colon + 1 == address.size() ||
        address.size() - colon > 6) {
        return false;
    }
    const std::string_view port = address.substr(colon + 1);
    if (!std::all_of(port.begin(), port.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; })) {
        return false;
    }
    const std::string_view host = address.substr(0, colon);
    if (host == "localhost") {
        return true;
    }
    if (!host.starts_with("127.")) {
        return false;
    }
    // Digits and dots only, so a host name that merely begins with 127. does not pass.
    return std::all_of(host.begin(), host.end(), [](char c) {
        return c == '.' || std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

} // namespace

std::string FeedServiceOverride() {
    const char* address = std::getenv("NIMBORA_FEEDS_ADDRESS");
    return address != nullptr && IsLoopbackService(address) ? address : "";
}

std::string DetailAddress(const std::string& pattern, std::int32_t townId,
                          const std::string& service) {
    std::string address = ReplaceFirst(pattern, "%d", std::to_string(townId));
    // An empty service has no colon and fails the check, so it leaves the address as it is.
    if (!address.starts_with(kScheme) || !IsLoopbackService(service)) {
        return address;
    }
    const std::size_t hostEnd = address.find('/', kScheme.size());
    const std::size_t end = hostEnd == std::string::npos ? address.size() : hostEnd;
    if (IsLoopbackService(std::string_view(address).substr(kScheme.size(), end - kScheme.size()))) {
        address.replace(kScheme.size(), end - kScheme.size(), service);
    }
    return address;
}

} // namespace nimbora
