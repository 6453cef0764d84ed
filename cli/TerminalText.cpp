#include "cli/TerminalText.h"

#include <unistd.h>

namespace nimbora {
namespace {

// The length of the valid UTF-8 sequence at the start of bytes, or 0; the code point in c.
std::size_t Utf8Sequence(std::string_view bytes, unsigned& c) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    std::size_t length = 0;
    unsigned minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[i]);
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return length;
}

} // namespace

std::string EscapeControls(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const auto escape = [&](unsigned char byte) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", byte);
        out += hex;
    };
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F) {
                escape(byte);
            } else {
                out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        unsigned c = 0;
        const std::size_t length = Utf8Sequence(bytes.substr(i), c);
        if (length == 0) {
            if (byte <= 0x9F) {
                escape(byte);
            } else {
                out += static_cast<char>(byte); // a letter of an 8-bit code page
            }
            ++i;
            continue;
        }
        for (std::size_t k = 0; k < length; ++k) {
            if (c <= 0x9F) {
                escape(static_cast<unsigned char>(bytes[i + k]));
            } else {
                out += bytes[i + k];
            }
        }
        i += length;
    }
    return out;
}

void WriteForTerminal(std::FILE* stream, std::string_view bytes) {
    if (isatty(fileno(stream)) != 0) {
        const std::string shown = EscapeControls(bytes);
        std::fwrite(shown.data(), 1, shown.size(), stream);
    } else {
        std::fwrite(bytes.data(), 1, bytes.size(), stream);
    }
}

} // namespace nimbora
