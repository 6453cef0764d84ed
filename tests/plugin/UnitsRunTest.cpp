// The units end to end: the real plug-in files in veskel against the loopback feed server,
// showing the sample feed's day in the units of the store, and a first start that takes its
// units from the locale.

#include "tests/plugin/PluginRun.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace nimbora::test {
namespace {

// What the windows of one build print of its sample feed's day, in UTF-8 (veskel decodes).
struct Texts {
    const test::Build* Build;
    std::string Today;    // the default template, no unit stored: as before units existed
    std::string Imperial; // TempUnit=1, WindUnit=2, PressureUnit=2
    std::string Metric;   // TempUnit=0, WindUnit=1, PressureUnit=1
};

const Texts kTexts[] = {
    {&kEnglish,
     "18/12 Fri, day:\\rcloudy,rain, 1..3 °C, pressure: 750 mm\\rrelwet: 90%, wind S, 8 m/s",
     "18/12 Fri, day:\\rcloudy,rain, 34..37 °F, pressure: 29.53 inHg\\rrelwet: 90%, wind S, 18 mph",
     "18/12 Fri, day:\\rcloudy,rain, 1..3 °C, pressure: 1000 hPa\\rrelwet: 90%, wind S, 29 km/h"},
    {&kRussian,
     "18/12 Пт, день:\\rоблачно,снег, -4..-2 °C, Давление: 744 мм\\rВлажность: 86%, Ветер С-З, "
     "6 м/с",
     "18/12 Пт, день:\\rоблачно,снег, 25..28 °F, Давление: 29.29 дюйм рт. ст.\\rВлажность: 86%, "
     "Ветер С-З, 13 миль/ч",
     "18/12 Пт, день:\\rоблачно,снег, -4..-2 °C, Давление: 992 гПа\\rВлажность: 86%, "
     "Ветер С-З, 22 км/ч"},
};

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class UnitsRun : public PluginRun, public ::testing::WithParamInterface<const Texts*> {
protected:
    UnitsRun() : PluginRun(*GetParam()->Build) {}
};

TEST_P(UnitsRun, TheStoresUnitsShowInTheWindowsAndTheHint) {
    const Texts& texts = *GetParam();
    const struct {
        StoreLines Units;
        const std::string* Shown;
    } cases[] = {
        {{}, &texts.Today},
        {{{"TempUnit", "1"}, {"WindUnit", "2"}, {"PressureUnit", "2"}}, &texts.Imperial},
    };
    for (const auto& c : cases) {
        StoreLines lines = TownLines({27612, 0, 0, 0, 0});
        lines.insert(lines.end(), c.Units.begin(), c.Units.end());
        Store(lines);
        const VeskelOutcome o = Run("wait\nprint\nquit\n");
        ASSERT_EQ(o.Status, 0) << o.Err;
        // The three text blocks and the hint's day line.
        EXPECT_EQ(Count(o.Out, *c.Shown), 4u) << *c.Shown << "\n" << o.Out;
    }
}

// Apply in Setup restarts the plug-in, which then writes the new units at once.
TEST_P(UnitsRun, ApplyShowsNewUnitsAtOnce) {
    Store(TownLines({27612, 0, 0, 0, 0}));
    const VeskelOutcome o =
        Run("wait\nsettings TempUnit=0 WindUnit=1 PressureUnit=1\napply\nwait\nprint\nquit\n");
    ASSERT_EQ(o.Status, 0) << o.Err;
    EXPECT_EQ(Count(o.Out, GetParam()->Metric), 4u) << GetParam()->Metric << "\n" << o.Out;
    EXPECT_EQ(StoredValue(StorePath(), "WindUnit"), "1");
    // A value that names no unit is refused with the values there are, and nothing changes.
    const VeskelOutcome refused = Run("settings PressureUnit=3\napply\nquit\n");
    EXPECT_NE(refused.Status, 0);
    EXPECT_NE(refused.Err.find("a choice from 0 to 2"), std::string::npos) << refused.Err;
    EXPECT_EQ(StoredValue(StorePath(), "PressureUnit"), "1");
}

// A first start seeds the store from the defaults beside the plug-in: under a United States
// locale it shows °F and mph without any setting; without a country it shows what it always
// did. The store names the test's server and town before that start, as `veskel config` would.
TEST_P(UnitsRun, AFirstStartTakesItsUnitsFromTheLocale) {
    struct Case {
        const char* Lang;
        const char* Temperature; // the skin's second block
        const char* Wind;        // the end of its third block
        const char* TempUnit;    // stored
    };
    const bool english = GetParam()->Build == &kEnglish;
    const Case cases[] = {
        {"en_US.UTF-8", "°F", english ? "mph" : "миль/ч", "1"},
        {"C.UTF-8", "°C", english ? "m/s" : "м/с", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Lang);
        std::filesystem::remove_all(ConfigDir());
        std::filesystem::create_directories(ConfigDir());
        WriteFile(StorePath(), "[Nimbora]\nProxyAdress=" + server.Address() + "\ntounid=27612\n");
        const ProcessResult o = RunProcess(
            {VESKEL_PROGRAM,
             {"run", "--offscreen", "--config-dir", ConfigDir(), "--script", "-", build.Plugin},
             {std::string("LANG=") + c.Lang},
             {"LC_ALL", "LC_MEASUREMENT"}},
            "wait\nprint\nquit\n", std::chrono::seconds(60));
        ASSERT_EQ(o.Status, 0) << o.Err;
        EXPECT_NE(o.Err.find("took the defaults"), std::string::npos) << o.Err;
        EXPECT_EQ(StoredValue(StorePath(), "TempUnit").value_or("<none>"), c.TempUnit);
        const std::string block = std::string(" ") + c.Temperature + "\"";
        EXPECT_NE(o.Out.find(block), std::string::npos) << block << "\n" << o.Out;
        const std::string wind = std::string(" ") + c.Wind + "\"";
        EXPECT_NE(o.Out.find(wind), std::string::npos) << wind << "\n" << o.Out;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, UnitsRun, ::testing::Values(&kTexts[0], &kTexts[1]),
                         [](const ::testing::TestParamInfo<const Texts*>& one) {
                             return std::string(one.param->Build->Name);
                         });

} // namespace
} // namespace nimbora::test
