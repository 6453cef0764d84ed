/*
 * Chooses the bytes of a town name for one build. NameBytesForBuild converts to the build's code
 * page, then has RunReadsAsUtf8 check the result for runs that could be mistaken for UTF-8.
 */
#include "feeds/feedxml/CodePages.h"

#include "base/text/CodePages.h"

namespace nimbora::feeds {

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
            const std::size_t length = text::Utf8Sequence(run, k, cp);
            // A length of zero marks a malformed sequence and ends the loop, since k would no
            // longer advance.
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
        text::ToPage(language == FeedLanguage::Russian ? text::CodePage::Windows1251
                                                       : text::CodePage::Windows1252,
                     utf8);
    // For example, a Windows-1252 name containing the bytes C3 A9 is rejected, because that pair
    // is also a valid UTF-8 character.
    if (paged && !RunReadsAsUtf8(*paged)) {
        return *paged;
    }
    return std::string(utf8);
}

const char* FeedEncoding(FeedLanguage language) {
    return language == FeedLanguage::Russian ? "windows-1251" : "windows-1252";
}

} // namespace nimbora::feeds
