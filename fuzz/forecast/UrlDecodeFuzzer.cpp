// UrlDecode on arbitrary bytes: a result no longer than the input, or an error with one of
// the two messages.

#include "base/text/UrlText.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const std::string decoded = nimbora::text::UrlDecode(text);
        if (decoded.size() > text.size()) {
            std::abort();
        }
        if (text.find('%') == std::string::npos && text.find('+') == std::string::npos &&
            text.find('\0') == std::string::npos && decoded != text) {
            std::abort();
        }
    } catch (const nimbora::text::UrlDecodeError& e) {
        const std::string message = e.what();
        if (message.rfind("Error decoding URL style (%XX) encoded string at position ", 0) != 0 &&
            message.rfind("Invalid URL encoded character (%", 0) != 0) {
            std::abort();
        }
    }
    return 0;
}
