// A feed's town name as each build's window gets it: re-encoded only when the feed declares
// the other build's code page and the name needs it.
#include "window/TownName.h"
#include "base/text/UrlText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nimbora {
namespace {

using text::CodePage;

// Only the declaration matters here, because TownForBuild gets the town name as an argument of its
// own and the body can stay a stub.
std::string Feed(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<NIMBORA>...</NIMBORA>";
}

// Each case has one of three outcomes: UTF-8 when the build's page lacks a character, the build's
// own bytes when it holds them all, or the name untouched.
TEST(TownNameTest, ANameTheBuildCannotHoldBecomesUtf8AndOneItCanIsReEncoded) {
    struct Case {
        const char* what;
        std::string feed;
        std::string town;
        CodePage build;
        std::optional<std::string> shown; // decoded; nullopt: the town stays byte for byte
    };
    // In the first case the escapes read as Windows-1251 give "Москва". Windows-1252 has no
    // Cyrillic, so the result is UTF-8. One byte that cannot be converted leaves the whole name
    // alone: in "%CC%98" the first byte is valid, but 0x98 has no character in Windows-1251.
    const Case cases[] = {
        {"a Russian name, English build", Feed("windows-1251"), "%CC%EE%F1%EA%E2%E0",
         CodePage::Windows1252, "Москва"},
        {"a Russian name, Russian build", Feed("windows-1251"), "%CC%EE%F1%EA%E2%E0",
         CodePage::Windows1251, std::nullopt},
        {"a western name, Russian build", Feed("windows-1252"), "Troms%F8", CodePage::Windows1251,
         "Tromsø"},
        {"Latin-1 as Windows-1252", Feed("ISO-8859-1"), "S%E3o+Paulo", CodePage::Windows1251,
         "São Paulo"},
        {"blanks, per cents and pluses survive", Feed("windows-1251"), "50%25+%CC%2B",
         CodePage::Windows1252, "50% М+"},
        // The euro sign is 0x88 in Windows-1251 and 0x80 in Windows-1252.
        {"a character both pages hold", Feed("windows-1251"), "%88", CodePage::Windows1252, "\x80"},
        {"the name of the declaration, in any case and quote",
         "<?xml version='1.0' encoding='WINDOWS-1251'?><NIMBORA/>", "%CC%E8%F0",
         CodePage::Windows1252, "Мир"},
        {"already UTF-8", Feed("windows-1251"), "Troms%C3%B8", CodePage::Windows1252, std::nullopt},
        {"ASCII", Feed("windows-1251"), "Saint+Petersburg", CodePage::Windows1252, std::nullopt},
        {"declared UTF-8", Feed("utf-8"), "%CC%EE", CodePage::Windows1252, std::nullopt},
        {"a page of neither build", Feed("koi8-r"), "%ED%CF", CodePage::Windows1252, std::nullopt},
        {"no declaration", "<NIMBORA encoding=\"windows-1251\"/>", "%CC%EE", CodePage::Windows1252,
         std::nullopt},
        {"a declaration that never closes", "<?xml version=\"1.0\" <X encoding=\"cp1251\"/>",
         "%CC%EE", CodePage::Windows1252, std::nullopt},
        {"an encoding after the declaration", "<?xml version=\"1.0\"?><X encoding=\"cp1251\"/>",
         "%CC%EE", CodePage::Windows1252, std::nullopt},
        {"a byte the declared page lacks", Feed("windows-1251"), "%CC%98", CodePage::Windows1252,
         std::nullopt},
        {"a bad escape, left for the templates to report", Feed("windows-1251"), "%CC%E",
         CodePage::Windows1252, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string town = TownForBuild(c.feed, c.town, c.build);
        if (c.shown) {
            // Comparing after decoding leaves open how the result is escaped, but it must be
            // escaped: from "50%25+%CC%2B" the per cent and the plus come back only if they were
            // encoded again.
            EXPECT_EQ(text::UrlDecode(town), *c.shown);
        } else {
            // Compared without decoding, so a change in the escapes alone would fail too.
            EXPECT_EQ(town, c.town);
        }
    }
}

} // namespace
} // namespace nimbora
