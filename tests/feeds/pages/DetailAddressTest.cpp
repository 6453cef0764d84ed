// The plug-in's detail templates, filled in as a window fills them, name pages of the local
// feed service in the build's own language, one page kind per template.

#include "feeds/pages/DetailPath.h"
#include "lang/nimbora_lang.h"

#include <gtest/gtest.h>
#include <string>

namespace nimbora {
namespace {

constexpr std::string_view kService = "http://" FEEDS_ADDRESS;

TEST(DetailAddress, EachTemplateOpensItsPageOfTheService) {
    const feeds::PageLanguage language =
        NIMBORA_LANG_RU ? feeds::PageLanguage::Russian : feeds::PageLanguage::English;
    for (std::size_t i = 0; i < 5; ++i) {
        std::string address = DetailTemplates[i];
        if (!address.starts_with(kService)) {
            GTEST_SKIP() << "built with other detail hosts: " << address;
        }
        address.replace(address.find("%d"), 2, "524901");
        const auto request = feeds::ParseDetailPath(address.substr(kService.size()));
        ASSERT_TRUE(request) << address;
        EXPECT_EQ(request->Kind, feeds::kAllDetailKinds[i]) << address;
        EXPECT_EQ(request->Language, language) << address;
        EXPECT_EQ(request->TownId, 524901) << address;
    }
}

} // namespace
} // namespace nimbora
