#pragma once
// The C library's own converter, as the independent reference for the code-page bytes.

#include <cerrno>
#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <string>

namespace nimbora::test {

// text converted from one encoding to another, or nothing when it has no form there.
inline std::optional<std::string> Iconv(const std::string& text, const char* from, const char* to) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    std::string in = text;
    std::string out(text.size() * 4 + 16, '\0');
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = out.data();
    std::size_t outLeft = out.size();
    const std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<std::size_t>(-1) || r > 0) { // r > 0: an approximated character
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace nimbora::test
