// The settings model built from plug-in records: the real plug-in files of both builds, and
// tables broken in the ways a plug-in can break them.

#include "shell/settings/SettingsModel.h"
#include "shell/app/PluginLibrary.h"
#include "shell/app/SettingsTable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// A plug-in file and the texts expected from it, in UTF-8 whatever encoding the plug-in's own
// table uses.
struct Build {
    const char* file;
    const char* mainCaption;
    const char* ghostChoice;
    const char* townCaption;
};

// Runs the same checks on both builds: the shape of the table must agree, and just the language of
// its texts differs.
TEST(SettingsModel, RowsOfBothBuildsWithTheirCaptionsInUtf8) {
    const Build builds[] = {
        {NIMBORA_PLUGIN_RU, "Основные", "Окно-призрак", "ID города #1"},
        {NIMBORA_PLUGIN_EN, "Main", "Ghost mode", "Town ID #1"},
    };
    for (const Build& build : builds) {
        SCOPED_TRACE(build.file);
        PluginLibrary library;
        const base::Result<void> opened = library.Open(build.file);
        ASSERT_TRUE(opened) << opened.Error();
        // The first call gives the plug-in's function, the second calls it. The library object
        // stands in the same scope, so it is still there while the model is built and checked.
        const base::Result<SettingsModel> built = SettingsModel::Build(library.GetPluginInfo()());
        ASSERT_TRUE(built) << built.Error();
        const SettingsModel* model = &built.Value();
        EXPECT_TRUE(model->Problems().empty());
        EXPECT_EQ(model->Section(), "Nimbora");
        // An assertion, not an expectation, because the lines below index into the rows.
        ASSERT_EQ(model->Rows().size(), 53u);
        EXPECT_EQ(model->Rows()[0].Caption, build.mainCaption);
        EXPECT_FALSE(model->Rows()[0].HoldsValue);
        EXPECT_EQ(model->Rows()[3].Choices.size(), 4u);
        EXPECT_EQ(model->Rows()[3].Choices[3], build.ghostChoice);
        EXPECT_EQ(model->Find("tounid")->Caption, build.townCaption);
        // Heading keys repeat ("Caption3") and hold nothing; value keys are found.
        EXPECT_EQ(model->Find("Caption3"), nullptr);
        EXPECT_TRUE(model->Find("ProxyPassword")->Secret);
        EXPECT_FALSE(model->Find("ProxyUserName")->Secret);
        int values = 0;
        for (const SettingRow& row : model->Rows()) {
            values += row.HoldsValue ? 1 : 0;
        }
        // Of the 53 rows, ten hold no value. A change in the plug-in's table has to be followed in
        // both numbers.
        EXPECT_EQ(values, 43);
        // A caption's further lines are the row's note, in UTF-8 like the caption.
        const SettingRow* temp = model->Find("TempUnit");
        ASSERT_NE(temp, nullptr);
        // Wrapped in a string so that the texts are compared; two plain pointers would compare
        // addresses.
        EXPECT_EQ(temp->Caption,
                  build.file == std::string(NIMBORA_PLUGIN_RU) ? "Температура" : "Temperature");
        EXPECT_NE(temp->Note.find("%temperature_unit%"), std::string::npos) << temp->Note;
        EXPECT_NE(temp->Note.find("(°C)"), std::string::npos) << temp->Note;
        EXPECT_EQ(temp->Choices.at(1), "°F (4 °C / 39 °F)");
    }
}

const char* const kTwo[] = {"one", "two"};
// A list whose second choice is missing, used to show that the row stays usable.
const char* const kWithNull[] = {"one", nullptr};

// The record keeps the pointers it is given, so the items must outlive it. Passing nullptr as the
// section, instead of taking the default, makes the record one without a usable section.
TPluginInfo Info(const TSettingItem* items, std::int32_t count, const char* section = "S") {
    return TPluginInfo{
        static_cast<std::int32_t>(sizeof(TPluginInfo)), "T", "D", section, count, items};
}

// These faults refuse the whole record, unlike the broken rows of the next test, which leave a
// model with problems listed.
TEST(SettingsModel, ARecordThatCannotBeReadGivesAMessage) {
    const TSettingItem one[] = {{"k", skNumber, "K", 0, 0, nullptr}};
    struct Case {
        TPluginInfo info;
        const char* message;
    };
    // The array has one row, so a count of 10001 must be refused before the rows are read, or the
    // reading would run past its end.
    const Case cases[] = {
        {Info(one, -1), "the settings table claims -1 rows"},
        {Info(one, 10001), "the settings table claims 10001 rows"},
        {Info(nullptr, 3), "the settings table has no rows"},
    };
    const base::Result<SettingsModel> none = SettingsModel::Build(nullptr);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.Error(), "GetPluginInfo gave no record");
    for (const Case& c : cases) {
        const base::Result<SettingsModel> refused = SettingsModel::Build(&c.info);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.Error(), c.message);
    }
    // A null table is refused with a count of 3 but accepted with a count of 0, where there is
    // nothing to read from it.
    const TPluginInfo empty = Info(nullptr, 0);
    const base::Result<SettingsModel> model = SettingsModel::Build(&empty);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model.Value().Rows().empty());
}

// Broken rows keep their places, so the numbers in the problems match both the table and the
// report.
TEST(SettingsModel, BrokenRowsAreShownButHoldNoValue) {
    const TSettingItem items[] = {
        {nullptr, skNumber, nullptr, 0, 0, nullptr},         // 0: no key, no caption
        {"list1", skList, "L", 0, -1, kTwo},                 // 1
        {"list2", skList, "L", 0, 10000, kTwo},              // 2
        {"list3", skList, "L", 0, 1, nullptr},               // 3
        {"list4", skList, "L", 0, 1, kWithNull},             // 4: a null choice reads as ""
        {"odd", 77, "O", 0, 0, nullptr},                     // 5
        {"a=b", skText, "E", 0, 0, nullptr},                 // 6: the store cannot hold the key
        {"fine", skPoint, nullptr, 0, 0, nullptr},           // 7
        {nullptr, skSectionHeading, nullptr, 0, 0, nullptr}, // 8: headings need no key
    };
    // The count is written out and must follow the array: nine rows, 0 to 8.
    const TPluginInfo info = Info(items, 9, nullptr);
    const base::Result<SettingsModel> built = SettingsModel::Build(&info);
    ASSERT_TRUE(built) << built.Error();
    const SettingsModel* model = &built.Value();
    std::vector<bool> holds;
    for (const SettingRow& row : model->Rows()) {
        holds.push_back(row.HoldsValue);
    }
    // Just rows 4 and 7 hold a value. A null choice or a missing caption does no harm, while a
    // missing key, an unusable list, an unknown kind or a key with "=" does.
    EXPECT_EQ(holds,
              (std::vector<bool>{false, false, false, false, true, false, false, true, false}));
    EXPECT_EQ(model->Rows()[4].Choices, (std::vector<std::string>{"one", ""}));
    // The section's problem comes first, then the rows in table order. Row 8 is absent, as a
    // heading without a key is no problem.
    EXPECT_EQ(model->Problems(),
              (std::vector<std::string>{"the plug-in names no usable settings section",
                                        "row 0: no key", "row 1: a list with MaxIndex -1",
                                        "row 2: a list with MaxIndex 10000",
                                        "row 3: a list with no choices", "row 5: unknown kind 77",
                                        "row 6: the key \"a=b\" cannot be stored"}));
    // The text report shows every row and says what is wrong.
    std::ostringstream out;
    // Without an editor the report describes the table alone, with no stored values.
    PrintSettingsTable(out, *model, nullptr);
    EXPECT_NE(out.str().find("  2  list2          list             L  [no choices]\n"),
              std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("  5  odd            kind 77          O\n"), std::string::npos);
    EXPECT_NE(out.str().find("problem: row 1: a list with MaxIndex -1\n"), std::string::npos);
}

} // namespace
} // namespace nimbora::test
