/*
 * Cuts the host, with any port, out of an address.
 */
#include "net/ServerName.h"

namespace nimbora {

std::string GetServerName(const std::string& url) {
    std::string text = url;
    const std::size_t scheme = text.find("http://");
    if (scheme != std::string::npos) {
        text.erase(scheme, 7);
    }
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos || slash == 0) {
        return text;
    }
    return text.substr(0, slash);
}

} // namespace nimbora
