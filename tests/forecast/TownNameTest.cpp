// A feed's town name as each build's window gets it: decoded, and re-encoded only when the
// feed declares the other build's code page and the name needs it.
#include "forecast/TownName.h"
#include "base/text/UrlText.h"
#include "forecast/ParseForecasts.h"
#include "tests/forecast/FeedBuilder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace nimbora {
namespace {

using text::CodePage;

std::string Feed(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n<NIMBORA>...</NIMBORA>";
}

TEST(TownNameTest, ANameTheBuildCannotHoldBecomesUtf8AndOneItCanIsReEncoded) {
    struct Case {
        const char* What;
        std::string Feed;
        std::string Town;
        CodePage Build;
        std::optional<std::string> Shown; // nullopt: decoded byte for byte
    };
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TForecasts forecasts;
        forecasts.Town = c.Town;
        DecodeTown(forecasts, DeclaredCodePage(c.Feed), c.Build);
        EXPECT_EQ(forecasts.Town, c.Town);
        EXPECT_EQ(forecasts.ShownTown, c.Shown ? *c.Shown : text::UrlDecode(c.Town));
        EXPECT_EQ(forecasts.TownError, "");
    }
}

// A bad escape is kept as the reason; the templates raise it.
TEST(TownNameTest, ABadEscapeLeavesNoNameAndTheReason) {
    TForecasts forecasts;
    forecasts.Town = "Omsk%E";
    DecodeTown(forecasts, CodePage::Windows1251, CodePage::Windows1252);
    EXPECT_EQ(forecasts.ShownTown, "");
    EXPECT_EQ(forecasts.TownError, "Error decoding URL style (%XX) encoded string at position 5");
}

// The reader decodes the name once, for the build it is linked into (here the English one),
// with the encoding the feed declares; the record keeps the feed's own text beside it.
TEST(TownNameTest, TheReaderDecodesTheNameForTheBuild) {
    std::string periods;
    for (int i = 0; i < 4; ++i) {
        periods += test::ForecastElement({});
    }
    const auto feed = [&](const std::string& sname) {
        return "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<FEED>" +
               test::TownElement(" sname=\"" + sname + "\"", periods, 700) + "</FEED>\n";
    };
    TForecasts forecasts;
    ASSERT_TRUE(ParseForecasts(feed("%CC%EE%F1%EA%E2%E0"), 1.0, forecasts));
    EXPECT_EQ(forecasts.Town, "%CC%EE%F1%EA%E2%E0");
    EXPECT_EQ(forecasts.ShownTown, "Москва");
    EXPECT_EQ(forecasts.TownError, "");

    ASSERT_TRUE(ParseForecasts(feed("Bad%ZZ"), 1.0, forecasts));
    EXPECT_EQ(forecasts.ShownTown, "");
    EXPECT_EQ(forecasts.TownError, "Invalid URL encoded character (%ZZ) at position 4");
}

} // namespace
} // namespace nimbora
