// Seeding a new store from the defaults file beside a plug-in: what lands in the store, when
// a store is left alone, and how a wrong defaults file is refused.

#include "shell/app/SeedStore.h"
#include "base/text/LocaleCountry.h"
#include "forecast/RegionUnits.h"
#include "shell/app/PluginLibrary.h"
#include "shell/app/PluginLookup.h"
#include "shell/store/StoreFile.h"
#include "shell/store/ValueText.h"
#include "tests/shell/veskelex/ShellTest.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Succeeded.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace nimbora::test {

using namespace nimbora::shell;
namespace {

// The Mode row below refers to these by index, 0 to 2, so a value of 3 is the first one out of
// range.
const char* const kChoices[] = {"a", "b", "c"};
// A made-up table with a row for each kind of value the tests seed. The heading row has no value,
// so "Caption" in a defaults file is refused like an unknown name. The password row is a plain
// skText like Format, which means that its special treatment hangs on its name and not on its
// kind.
const TSettingItem kItems[] = {
    {"Caption", skSectionHeading, "Main", 0, 0, nullptr},
    {"Back", skPictureFile, "Background", 0, 0, nullptr},
    {"Icons", skFolder, "Icons", 0, 0, nullptr},
    {"Format", skText, "Format", 0, 0, nullptr},
    {"Mode", skList, "Mode", 0, 2, kChoices},
    {"Step", skNumber, "Step", 0, 0, nullptr},
    {"At", skPoint, "At", 0, 0, nullptr},
    {"Rect", skRectangle, "Rect", 0, 0, nullptr},
    {"Font", skFont, "Font", 0, 0, nullptr},
    {"ProxyPassword", skText, "Password", 0, 0, nullptr},
};
// The 10 has to equal the number of rows in kItems. "Sec" is the group that holds the settings,
// both in the store and in the defaults file.
const TPluginInfo kInfo = {sizeof(TPluginInfo), "t", "d", "Sec", 10, kItems};

// Paths stand in the store in its escaped form, so they are decoded before they are compared or
// looked up on disk.
std::string DecodeStoreText(const std::string& text) {
    return DecodeText(text);
}

std::string Value(const std::string& store, const char* key, const char* section = "Sec") {
    LoadedStore loaded = LoadStoreFile(store);
    gchar* value = g_key_file_get_value(loaded.Keys.get(), section, key, nullptr);
    std::string text = value ? value : "<none>";
    g_free(value);
    return text;
}

// A folder deep enough that a picture in it has a path longer than a plug-in reads.
const std::string kDeep =
    std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(60, 'c');

// Sets up a skin folder with good and bad pictures beside a defaults file that each test writes
// for itself. The store lies in a "config" folder that does not exist at the start, so seeding
// also has to create the folder.
class SeedStore : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.File("skin/icons"));
        WriteSolidPng(folder.File("skin/back.png"), 4, 4, 0.2, 0.3, 0.4);
        // kDeep alone is 262 bytes (100 + 1 + 100 + 1 + 60), over the 260 allowed, whatever the
        // test folder is called. It is split into three names because common file systems limit a
        // single name to 255 bytes.
        std::filesystem::create_directories(folder.File("skin/" + kDeep));
        WriteSolidPng(folder.File("skin/" + kDeep + "/back.png"), 4, 4, 0.2, 0.3, 0.4);
        // There, but no PNG: a check for mere existence would let it through.
        WriteFile(folder.File("skin/broken.png"), "not a picture");
    }
    // The text goes straight after "[Sec]", so it may also open further groups, as the country
    // test does. "Folder=skin" is relative to the defaults file's own folder.
    std::string Defaults(const std::string& section) {
        WriteFile(defaults, "[Skin]\nFolder=skin\n[Sec]\n" + section);
        return defaults;
    }
    // The result tells what was done; the message gives the reason when the defaults are refused.
    SeedOutcome Seed(std::string& message) { return SeedNewStore(defaults, kInfo, store, message); }

    // Has to stay above the two paths: members are initialised in the order of declaration, and
    // both paths are built from this folder.
    TempFolder folder;
    std::string defaults = folder.File("libp.defaults");
    std::string store = folder.File("config/libp.ini");
};

TEST_F(SeedStore, ANewStoreTakesEveryValueWithTheSkinsPathsMadeAbsolute) {
    // The doubled backslashes put "\xB0", "\n" and "\r" into the file as escapes, not as the bytes
    // they stand for.
    Defaults("Back=back.png\nIcons=icons\nFormat=%town% \\xB0C\\n\\r%tod%\nMode=2\nStep=-14\n"
             "At=6,28\nRect=1,2,3,4\nFont=DejaVu Sans,9,100,204,#FFFFFF,1,#000000\n"
             "ProxyPassword=s3cret\n");
    std::string message;
    ASSERT_EQ(Seed(message), SeedOutcome::Seeded) << message;
    // "back.png" is looked up in the skin folder and stored as a full path, so the store does not
    // depend on the current folder.
    EXPECT_EQ(Value(store, "Back"), folder.File("skin/back.png"));
    EXPECT_EQ(Value(store, "Icons"), folder.File("skin/icons"));
    // Texts keep the store's own form, so they come back byte for byte.
    EXPECT_EQ(Value(store, "Format"), "%town% \\xB0C\\n\\r%tod%");
    EXPECT_EQ(Value(store, "Mode"), "2");
    EXPECT_EQ(Value(store, "At"), "6,28");
    EXPECT_EQ(Value(store, "Font"), "DejaVu Sans,9,100,204,#FFFFFF,1,#000000");
    // A password never stands in clear: scrambled as the plug-in keeps it.
    EXPECT_EQ(Value(store, "ProxyPassword"), "***");
    // The exact text is pinned, so that a change in the scrambling shows here even though the
    // password would still be hidden.
    EXPECT_EQ(Value(store, "Hash"), "l,|mzk");
    struct stat info {};
    ASSERT_EQ(stat(store.c_str(), &info), 0);
    // The store can hold a password, so only its owner may read or write it. The mask drops the
    // file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SeedStore, AStoreIsSeededOnceAndKeepsWhatItHeld) {
    Defaults("Step=3\nMode=2\n");
    std::filesystem::create_directories(folder.File("config"));
    struct Case {
        std::string before; // the store file; "-" for none
        SeedOutcome outcome;
        std::string step, mode, other; // what the store holds afterwards
    };
    // What decides is the "Seeded" mark in the group [Veskel], not whether a store exists: an
    // empty file, an empty section and a foreign group are all still seeded. In the fourth case
    // Step=9 stays and only the missing Mode is filled in.
    const Case cases[] = {
        {"-", SeedOutcome::Seeded, "3", "2", "<none>"},
        {"", SeedOutcome::Seeded, "3", "2", "<none>"},
        {"[Sec]\n", SeedOutcome::Seeded, "3", "2", "<none>"},
        // Set before the first run (veskel config): kept, the rest filled in.
        {"[Sec]\nStep=9\n", SeedOutcome::Seeded, "9", "2", "<none>"},
        {"[Other]\nKey=1\n", SeedOutcome::Seeded, "3", "2", "1"},
        // Seeded before, or no key file: never touched.
        {"[Veskel]\nSeeded=true\n[Sec]\nStep=9\n", SeedOutcome::StoreInUse, "9", "<none>",
         "<none>"},
        {"garbage without group", SeedOutcome::StoreInUse, "<none>", "<none>", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Each case starts without the store of the one before, whose mark would otherwise make
        // every later case end as StoreInUse.
        std::filesystem::remove(store);
        // The dash keeps "no file" apart from the empty file, which is a case of its own.
        if (c.before != "-") {
            WriteFile(store, c.before);
        }
        std::string message;
        EXPECT_EQ(Seed(message), c.outcome) << message;
        EXPECT_EQ(Value(store, "Step"), c.step);
        EXPECT_EQ(Value(store, "Mode"), c.mode);
        EXPECT_EQ(Value(store, "Key", "Other"), c.other);
        if (c.outcome == SeedOutcome::StoreInUse) {
            // The whole file is compared, so not even a reformatting or an added mark is allowed.
            EXPECT_EQ(ReadFile(store), c.before);
        } else {
            // Once only: what the user changes afterwards stays as they left it.
            WriteFile(store, std::regex_replace(ReadFile(store), std::regex("Step=.*"), "Step=5"));
            const std::string seeded = ReadFile(store);
            // The first seeding left its mark, so the second finds the store in use and does not
            // put Step=3 back over the 5.
            EXPECT_EQ(Seed(message), SeedOutcome::StoreInUse);
            EXPECT_EQ(ReadFile(store), seeded);
        }
    }
}

// The locale that measurements follow picks the group of its country, else the one of any
// other country; a locale without a country takes the section alone.
TEST_F(SeedStore, AFirstStartTakesTheValuesOfTheLocalesCountry) {
    struct Case {
        const char* all;
        const char* lang;
        const char* mode;
        const char* step;
    };
    // LC_ALL wins over LANG, so "en_LR" with a German LANG takes the group "US LR". That group
    // sets only Mode, and Step stays 1 from the section. Germany falls to "[Country *]" and gets
    // Mode 1 and Step 5. An empty LC_ALL counts as unset, so in the last case LANG decides.
    const Case cases[] = {
        {nullptr, "en_US.UTF-8", "2", "1"}, {"en_LR", "de_DE.UTF-8", "2", "1"},
        {nullptr, "de_DE.UTF-8", "1", "5"}, {nullptr, "C.UTF-8", "0", "1"},
        {nullptr, nullptr, "0", "1"},       {"", "fr_FR@euro", "1", "5"},
    };
    // This variable ranks between LC_ALL and LANG. Were it set where the tests run, it would hide
    // the LANG of each case.
    const ScopedEnv measurement("LC_MEASUREMENT", std::nullopt);
    for (const Case& c : cases) {
        // Turns a null pointer into nullopt, so that an unset variable and an empty one stay
        // different cases.
        const auto value = [](const char* v) {
            return v ? std::optional<std::string>(v) : std::nullopt;
        };
        const ScopedEnv all("LC_ALL", value(c.all));
        const ScopedEnv lang("LANG", value(c.lang));
        std::filesystem::remove(store);
        // The values above the groups hold for every country; a group replaces just the keys it
        // names.
        Defaults("Step=1\nMode=0\n[Country US LR]\nMode=2\n[Country *]\nMode=1\nStep=5\n");
        std::string message;
        ASSERT_EQ(Seed(message), SeedOutcome::Seeded) << message;
        EXPECT_EQ(Value(store, "Mode"), c.mode) << (c.lang ? c.lang : "-");
        EXPECT_EQ(Value(store, "Step"), c.step) << (c.lang ? c.lang : "-");
    }
    // What the store held before its first run stays, whatever the country.
    const ScopedEnv lang("LANG", "en_US.UTF-8");
    std::filesystem::remove(store);
    WriteFile(store, "[Sec]\nMode=0\n");
    std::string message;
    ASSERT_EQ(Seed(message), SeedOutcome::Seeded) << message;
    // The US group says 2, but a value already in the store ranks above the section and the
    // country groups.
    EXPECT_EQ(Value(store, "Mode"), "0");
}

// SetUp makes only the skin, so there is no defaults file here. That is an ordinary outcome, not a
// refusal, and no empty store may be left behind.
TEST_F(SeedStore, WithoutADefaultsFileNothingHappens) {
    std::string message;
    EXPECT_EQ(Seed(message), SeedOutcome::NoDefaults);
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(SeedStore, AWrongDefaultsFileSeedsNothingAndSaysWhat) {
    struct Case {
        std::string file; // whole defaults file
        std::string said; // part of the message
    };
    // A valid skin group, so that in the cases using it the fault lies in what follows it.
    const std::string skin = "[Skin]\nFolder=skin\n";
    // Each case has one fault, so the message can be matched to it. Several sit close to a limit:
    // a text of 201 bytes where 200 are allowed, choice 3 where 2 is the last. The faulty country
    // groups stand beside a valid section, which must not be seeded by itself.
    const Case cases[] = {
        {"this is [not a key file\n", "not a key file"},
        {skin + "[Sec]\nStep=1\n[Other]\nX=1\n", "unknown group [Other]"},
        {skin, "no group [Sec]"},
        {"[Skin]\nFolder=nowhere\n[Sec]\nStep=1\n", "skin folder"},
        {"[Skin]\n[Sec]\nStep=1\n", "no Folder"},
        {skin + "[Sec]\nBogus=1\n", "\"Bogus\" is not a setting"},
        {skin + "[Sec]\nCaption=1\n", "\"Caption\" is not a setting"},
        {skin + "[Sec]\nStep=ten\n", "Step is not a whole number"},
        {skin + "[Sec]\nMode=3\n", "Mode: \"3\" is not a choice from 0 to 2"},
        // The check every writer of a setting passes.
        {skin + "[Sec]\nRect=0,0,214748365,100\n", "(coordinates from -32768 to 32767)"},
        {skin + "[Sec]\nAt=6,2147483647\n", "(coordinates from -32768 to 32767)"},
        {skin + "[Sec]\nFormat=" + std::string(201, 'f') + "\n", "a text of at most 200 bytes"},
        {skin + "[Sec]\nFont=Sans,0\n", "(the size is out of range)"},
        // A first line that does not parse is quoted with its control bytes escaped.
        {"\x1B]0;owned\x07\n", "not a key file"},
        {skin + "[Sec]\nAt=6\n", "At is not a point"},
        {skin + "[Sec]\nRect=1,2,3\n", "Rect is not a rectangle"},
        {skin + "[Sec]\nFont=Sans,big\n", "Font is not a font"},
        {skin + "[Sec]\nBack=missing.png\n", "missing or not a PNG"},
        {skin + "[Sec]\nBack=broken.png\n", "missing or not a PNG"},
        {skin + "[Sec]\nIcons=back.png\n", "does not exist"},
        {skin + "[Sec]\nBack=" + kDeep + "/back.png\n", "longer than the 260 bytes"},
        // A country's values are checked whichever country this is.
        {skin + "[Sec]\nStep=1\n[Country ZZ]\nMode=3\n",
         "[Country ZZ]: Mode: \"3\" is not a choice"},
        {skin + "[Sec]\nStep=1\n[Country *]\nBogus=1\n", "\"Bogus\" is not a setting"},
    };
    for (const Case& c : cases) {
        WriteFile(defaults, c.file);
        std::string message;
        EXPECT_EQ(Seed(message), SeedOutcome::Refused) << c.file;
        EXPECT_NE(message.find(c.said), std::string::npos) << c.file << "\n" << message;
        // Every refusal names the defaults file, so that the reader knows which file to mend.
        EXPECT_NE(message.find(defaults), std::string::npos) << message;
        // ESC and BEL must not reach the message raw, as it may be shown on a terminal.
        EXPECT_EQ(message.find_first_of("\x1B\x07"), std::string::npos) << message;
        // No case leaves a store, so the cases cannot influence one another and need no clearing
        // up between them.
        EXPECT_FALSE(std::filesystem::exists(store)) << c.file;
    }
    // Not a file to read: refused at once, never waited on.
    std::filesystem::remove(defaults);
    // Opening a FIFO for reading blocks until something writes to it, so code that simply opened
    // the file would hang here. The defaults file had to be removed first, because mkfifo fails on
    // a path that exists.
    ASSERT_EQ(mkfifo(defaults.c_str(), 0600), 0);
    std::string message;
    EXPECT_EQ(Seed(message), SeedOutcome::Refused);
    EXPECT_NE(message.find("is not a regular file"), std::string::npos) << message;
}

// The defaults files shipped beside the two plug-in builds suit their settings tables.
TEST(ShippedDefaults, SeedAStoreOfEachPlugInBuild) {
    for (const char* plugin : {NIMBORA_PLUGIN_EN, NIMBORA_PLUGIN_RU}) {
        PluginLibrary library;
        ASSERT_TRUE(Succeeded(library.Open(plugin)));
        // Unloading the plug-in's libraries before the leak check at exit trips it up.
        library.Keep();
        TempFolder folder;
        const std::string store = folder.File("store.ini");
        std::string message;
        // GetPluginInfo() gives the plug-in's function; the second pair of brackets calls it, and
        // the star takes the table it returns. So the real table is checked against the shipped
        // file.
        ASSERT_EQ(SeedNewStore(DefaultsPathFor(plugin), *library.GetPluginInfo()(), store, message),
                  SeedOutcome::Seeded)
            << message;
        EXPECT_TRUE(std::filesystem::exists(DecodeStoreText(Value(store, "BackPic", "Nimbora"))));
        EXPECT_TRUE(std::filesystem::exists(DecodeStoreText(Value(store, "HintBAck", "Nimbora"))));
        // Looks for one icon inside the folder, since a folder that exists could still be the
        // wrong one.
        EXPECT_TRUE(std::filesystem::exists(DecodeStoreText(Value(store, "IconFolder", "Nimbora")) +
                                            "/9s.png"));
    }
}

// The shipped defaults give a first start the units of the locale's country, in both builds.
TEST(ShippedDefaults, AFirstStartTakesTheUnitsOfTheLocalesCountry) {
    // LC_ALL and LC_MEASUREMENT both rank above LANG and are cleared, so that the LANG of each
    // round decides.
    const ScopedEnv all("LC_ALL", std::nullopt);
    const ScopedEnv measurement("LC_MEASUREMENT", std::nullopt);
    for (const char* plugin : {NIMBORA_PLUGIN_EN, NIMBORA_PLUGIN_RU}) {
        PluginLibrary library;
        ASSERT_TRUE(Succeeded(library.Open(plugin)));
        library.Keep();
        // The last two, "C" and the empty text, name no country; the others do, with and without a
        // code set after the dot.
        for (const char* locale : {"en_US.UTF-8", "en_LR", "my_MM", "en_GB.UTF-8", "ru_RU.UTF-8",
                                   "kk_KZ", "uz_UZ", "de_DE.UTF-8", "en_AU", "C", ""}) {
            const ScopedEnv lang("LANG", locale);
            TempFolder folder;
            const std::string store = folder.File("store.ini");
            std::string message;
            ASSERT_EQ(
                SeedNewStore(DefaultsPathFor(plugin), *library.GetPluginInfo()(), store, message),
                SeedOutcome::Seeded)
                << message;
            // The expected units come from the function the program has for regions, not from a
            // list in the test, so the shipped files and that function cannot drift apart unseen.
            const TUnits want = UnitsForRegion(text::CountryOfLocale(locale));
            const auto stored = [&](const char* key) {
                const std::string text = Value(store, key, "Nimbora");
                // A unit the defaults leave out counts as choice 0. The numbers compared are the
                // enum's values, so the order of the enum has to match the order of the choices in
                // the plug-in's table.
                return text == "<none>" ? std::string("0") : text;
            };
            EXPECT_EQ(stored("TempUnit"), std::to_string(static_cast<int>(want.Temp)))
                << plugin << " " << locale;
            EXPECT_EQ(stored("WindUnit"), std::to_string(static_cast<int>(want.Wind)))
                << plugin << " " << locale;
            EXPECT_EQ(stored("PressureUnit"), std::to_string(static_cast<int>(want.Pressure)))
                << plugin << " " << locale;
        }
    }
}

// veskel run seeds the store of the plug-in it starts, once: the test plug-in, given the
// default skin as its picture folder, draws the skin's background.
TEST(SeedOnRun, TheFirstRunSeedsAndTheSecondLeavesTheStoreAlone) {
    TempFolder folder;
    // The plug-in is copied so that a defaults file can lie beside it: "libtp.so" is paired with
    // "libtp.defaults", and the store becomes "libtp.ini".
    const std::string plugin = folder.File("libtp.so");
    std::filesystem::copy_file(TEST_PLUGIN, plugin);
    WriteFile(folder.File("libtp.defaults"),
              "[Skin]\nFolder=" NIMBORA_SKIN_DIR "\n[TestPlugin]\nPictures=.\nGreeting=Hi\n");
    WriteFile(folder.File("script"), "snapshot 1 shot.png\nquit\n");
    const ProcessLaunch veskel{VESKEL_PROGRAM,
                               {"run", "--offscreen", "--config-dir", folder.File("config"),
                                "--script", folder.File("script"), "--snapshots", folder.Path(),
                                plugin},
                               {},
                               {}};
    // The same command runs twice on the same config folder. Only the first run may report that it
    // took the defaults.
    for (int run = 1; run <= 2; ++run) {
        const ProcessResult r = RunProcess(veskel);
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Err.find("took the defaults") != std::string::npos, run == 1) << r.Err;
    }
    // "Pictures=." means the skin folder itself and is stored as its plain path, without a "/." at
    // the end.
    EXPECT_EQ(DecodeStoreText(Value(folder.File("config/libtp.ini"), "Pictures", "TestPlugin")),
              NIMBORA_SKIN_DIR);
    // Both runs write the same snapshot name, so this is the picture of the second run, drawn from
    // the store as the first one left it.
    SurfacePtr shot(cairo_image_surface_create_from_png(folder.File("shot.png").c_str()));
    SurfacePtr back(cairo_image_surface_create_from_png(NIMBORA_SKIN_DIR "/back.png"));
    // On failure cairo returns a surface in an error state, not a null pointer, so the status has
    // to be asked.
    ASSERT_EQ(cairo_surface_status(shot.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(shot.get()), cairo_image_surface_get_width(back.get()));
    const Rgba seen = PixelAt(shot.get(), 100, 90);
    const Rgba skin = PixelAt(back.get(), 100, 90);
    // Alpha is left out; only the colour has to be the skin's.
    EXPECT_EQ(std::tie(seen.R, seen.G, seen.B), std::tie(skin.R, skin.G, skin.B));
}

TEST(PluginLookup, ANameIsFoundInThePlugInFoldersAndAPathIsTakenAsItIs) {
    TempFolder folder;
    WriteFile(folder.File("libdemo.so"), "");
    // The list is separated by colons. The plug-in lies in the second folder, so the search has to
    // go on past the first entry.
    const ScopedEnv path("VESKEL_PLUGIN_PATH", "relative:" + folder.Path());
    // An empty text stands for "not found", which no successful lookup here returns.
    const auto found = [](const std::string& argument) {
        base::Result<std::string> plugin = FindPlugin(argument);
        return plugin ? std::move(plugin).Value() : "";
    };
    EXPECT_EQ(found("demo"), folder.File("libdemo.so"));
    // Nothing lies at this path, and it still comes back unchanged: the lookup of a path does not
    // ask whether the file exists. A name ending in ".so" is treated the same way even without a
    // slash.
    EXPECT_EQ(found("x/libdemo.so"), "x/libdemo.so");
    EXPECT_EQ(found("libdemo.so"), "libdemo.so");
    const base::Result<std::string> other = FindPlugin("other");
    ASSERT_FALSE(other);
    // The error lists the folders that were searched, both the one from the variable and the
    // installed one.
    EXPECT_NE(other.Error().find(folder.Path()), std::string::npos) << other.Error();
    EXPECT_NE(other.Error().find(InstalledPluginFolder()), std::string::npos) << other.Error();

    // A bare name never means a file of that name in the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back at the end. The check in
    // between is an EXPECT, which does not leave the test before that happens.
    std::filesystem::current_path(folder.Path());
    WriteFile(folder.File("planted"), "");
    EXPECT_FALSE(FindPlugin("planted"));
    std::filesystem::current_path(before);
}

// Files and folders that someone else could have written are refused, by name or by path.
TEST(PluginLookup, APlugInOthersCouldHaveWrittenIsRefused) {
    struct Case {
        const char* name;
        mode_t folderMode;
        mode_t fileMode;
        bool foreignOwner; // the file belongs to another user
        const char* said;  // part of the refusal, or "" when the file is taken
    };
    // The sticky bit stops users from deleting each other's files but lets anyone add new ones, so
    // such a folder is refused just like a plainly shared one.
    const Case cases[] = {
        {"private", 0700, 0644, false, ""},
        {"shared folder", 0777, 0644, false, "the plug-in folder"},
        {"sticky shared folder", 01777, 0644, false, "can be written by anyone"},
        {"shared file", 0755, 0666, false, "the plug-in file"},
        {"foreign owner", 0755, 0644, true, "belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string folder = temp.File("plugins");
        std::filesystem::create_directories(folder);
        const std::string file = folder + "/libdemo.so";
        WriteFile(file, "");
        // The mode is set separately because the umask may take bits away when a file is created,
        // and 0666 would then not be what lies on disk.
        ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        // The test for root comes first, so chown is not even tried by other users.
        if (c.foreignOwner && (geteuid() != 0 || chown(file.c_str(), 65534, 65534) != 0)) {
            continue; // only root can give a file away
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        const ScopedEnv path("VESKEL_PLUGIN_PATH", folder);
        // The same file is asked for by name and by path: giving the full path does not get round
        // the check.
        for (const std::string& argument : {std::string("demo"), file}) {
            const base::Result<std::string> found = FindPlugin(argument);
            if (*c.said == '\0') {
                ASSERT_TRUE(Succeeded(found));
                EXPECT_EQ(found.Value(), file);
            } else {
                ASSERT_FALSE(found) << argument;
                const std::string& error = found.Error();
                EXPECT_NE(error.find("not loading " + file), std::string::npos) << error;
                EXPECT_NE(error.find(c.said), std::string::npos) << error;
            }
        }
    }
}

TEST(SeedStorePaths, TheDefaultsFileSitsBesideThePlugIn) {
    EXPECT_EQ(DefaultsPathFor("/p/libnimbora-en.so"), "/p/libnimbora-en.defaults");
    // Without an extension there is nothing to replace, so ".defaults" is simply added.
    EXPECT_EQ(DefaultsPathFor("plugin"), "plugin.defaults");
}

} // namespace
} // namespace nimbora::test
