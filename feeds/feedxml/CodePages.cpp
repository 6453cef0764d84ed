#include "feeds/feedxml/CodePages.h"

#include <array>
#include <cstdint>

namespace nimbora::feeds {
namespace {

// The characters of bytes 0x80 to 0xFF; 0 where the page defines none.
constexpr std::array<std::uint16_t, 128> kWindows1251 = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0,      0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, //
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, //
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F, //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, //
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F, //
};

constexpr std::array<std::uint16_t, 32> kWindows1252Low = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, //
};

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates,
// nothing above U+10FFFF), 0 when there is none; the code point goes to cp.
std::size_t Sequence(std::string_view s, std::size_t i, char32_t& cp) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t length = 0;
    char32_t minimum = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, minimum = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, minimum = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    if (i + length > s.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return 0;
    }
    return length;
}

template <typename Lookup>
std::optional<std::string> Encode(std::string_view utf8, Lookup byteOf) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const std::size_t length = Sequence(utf8, i, cp);
        if (length == 0) {
            return std::nullopt;
        }
        const int b = byteOf(cp);
        if (b < 0) {
            return std::nullopt;
        }
        out += static_cast<char>(b);
        i += length;
    }
    return out;
}

int ByteIn1251(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    for (std::size_t k = 0; k < kWindows1251.size(); ++k) {
        if (kWindows1251[k] == cp) {
            return static_cast<int>(0x80 + k);
        }
    }
    return -1;
}

int ByteIn1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (std::size_t k = 0; k < kWindows1252Low.size(); ++k) {
        if (kWindows1252Low[k] == cp) {
            return static_cast<int>(0x80 + k);
        }
    }
    return -1;
}

} // namespace

std::optional<std::string> ToWindows1251(std::string_view utf8) {
    return Encode(utf8, ByteIn1251);
}

std::optional<std::string> ToWindows1252(std::string_view utf8) {
    return Encode(utf8, ByteIn1252);
}

bool RunReadsAsUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x80) {
            ++end;
        }
        const std::string_view run = bytes.substr(i, end - i);
        bool whole = true;
        for (std::size_t k = 0; k < run.size() && whole;) {
            char32_t cp = 0;
            const std::size_t length = Sequence(run, k, cp);
            whole = length > 0;
            k += length;
        }
        if (whole) {
            return true;
        }
        i = end;
    }
    return false;
}

std::string NameBytesForBuild(std::string_view utf8, FeedLanguage language) {
    const std::optional<std::string> paged =
        language == FeedLanguage::Russian ? ToWindows1251(utf8) : ToWindows1252(utf8);
    if (paged && !RunReadsAsUtf8(*paged)) {
        return *paged;
    }
    return std::string(utf8);
}

const char* FeedEncoding(FeedLanguage language) {
    return language == FeedLanguage::Russian ? "windows-1251" : "windows-1252";
}

} // namespace nimbora::feeds
