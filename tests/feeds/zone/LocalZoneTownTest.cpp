// The town of the local time zone, from a small zone database of the test's own: its tables,
// zone files and links, /etc/localtime and /etc/timezone stand-ins, and TZ.

#include "feeds/zone/LocalZoneTown.h"
#include "tests/support/Files.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::feeds {
namespace {

namespace fs = std::filesystem;

// A zone folder "tzdb" (no "zoneinfo" in its path) with both tables, a few zones and links,
// and the two system files beside it, which a case fills as it needs.
class ZoneFixture : public ::testing::Test {
protected:
    ZoneFixture() {
        folder_ = fs::path(temp_.Path()) / "tzdb";
        fs::create_directories(folder_);
        files_.ZoneTable = (folder_ / "zone1970.tab").string();
        files_.CountryZoneTable = (folder_ / "zone.tab").string();
        files_.LocalTime = temp_.File("localtime");
        files_.TimeZoneFile = temp_.File("timezone");
        Table("zone1970.tab", "# tz zone descriptions\n"
                              "#codes\tcoordinates\tTZ\tcomments\n"
                              "DE,DK,NO,SE,SJ\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
                              "JP\t+353916+1394441\tAsia/Tokyo\n"
                              "UA\t+5026+03031\tEurope/Kyiv\tmost of Ukraine\n"
                              "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n"
                              "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires\n");
        Table("zone.tab", "NO\t+5955+01045\tEurope/Oslo\n"
                          "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n");
        for (const char* zone : {"Europe/Berlin", "Europe/Oslo", "Europe/Kyiv", "Asia/Tokyo",
                                 "America/New_York", "America/Argentina/Buenos_Aires", "Etc/UTC",
                                 "Etc/GMT+3", "Antarctica/Troll", "Mars/Olympus"}) {
            ZoneFile(zone);
        }
        ZoneLink("Europe/Kiev", "Kyiv");
        ZoneLink("US/Eastern", "../America/New_York");
        ZoneLink("UTC", "Etc/UTC");
        ZoneLink("Europe/Nowhere", "../../elsewhere/Berlin");
    }

    void Table(const std::string& name, const std::string& text) { Write(folder_ / name, text); }
    void ZoneFile(const std::string& zone) {
        fs::create_directories((folder_ / zone).parent_path());
        Write(folder_ / zone, "TZif2");
    }
    void ZoneLink(const std::string& zone, const std::string& target) {
        fs::create_directories((folder_ / zone).parent_path());
        fs::create_symlink(target, folder_ / zone);
    }
    static void Write(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(test::WriteFile(path.string(), bytes));
    }
    void LocalTimeLink(const std::string& target) { fs::create_symlink(target, files_.LocalTime); }

    std::optional<ZoneTown> Town(const std::optional<std::string>& tz = std::nullopt) const {
        const test::ScopedEnv scoped("TZ", tz);
        return LocalZoneTown(files_);
    }

    test::TempFolder temp_;
    fs::path folder_;
    ZoneFiles files_;
};

// The row's coordinates and name, for TZ naming each zone of the table.
TEST_F(ZoneFixture, ReadsCoordinatesAndNameOfTheZonesRow) {
    struct Case {
        const char* Zone;
        const char* Name;
        double Latitude;
        double Longitude;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Berlin", 52 + 30 / 60.0, 13 + 22 / 60.0},
        {"Asia/Tokyo", "Tokyo", 35 + 39 / 60.0 + 16 / 3600.0, 139 + 44 / 60.0 + 41 / 3600.0},
        {"America/New_York", "New York", 40 + 42 / 60.0 + 51 / 3600.0,
         -(74 + 0 / 60.0 + 23 / 3600.0)},
        {"America/Argentina/Buenos_Aires", "Buenos Aires", -(34 + 36 / 60.0), -(58 + 27 / 60.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Zone);
        const std::optional<ZoneTown> town = Town(c.Zone);
        ASSERT_TRUE(town);
        EXPECT_EQ(town->Zone, c.Zone);
        EXPECT_EQ(town->Name, c.Name);
        EXPECT_NEAR(town->Latitude, c.Latitude, 1e-9);
        EXPECT_NEAR(town->Longitude, c.Longitude, 1e-9);
    }
}

// Coordinates outside ISO 6709's ±DDMM[SS]±DDDMM[SS] or outside the globe make the row
// unreadable; a readable row for the same zone further down is taken instead.
TEST_F(ZoneFixture, SkipsRowsWithUnreadableCoordinates) {
    const char* const bad[] = {
        "+5260+01322",   // 60 minutes
        "+5230+01360",   // 60 minutes of longitude
        "+523075+01322", // 75 seconds
        "+9100+00000",   // beyond the pole
        "+0000+18100",   // beyond the date line
        "+5230",         // no longitude
        "5230+01322",    // no sign
        "+523+01322",    // three digits of latitude
        "+5230+1322",    // four digits of longitude
        "+52a0+01322",   // not a digit
        "+5230+01322+",  // a third part
        "",
    };
    for (const char* coordinates : bad) {
        SCOPED_TRACE(coordinates);
        const std::string row = std::string("DE\t") + coordinates + "\tEurope/Berlin\n";
        Table("zone1970.tab", row);
        Table("zone.tab", "");
        EXPECT_FALSE(Town("Europe/Berlin"));
        Table("zone1970.tab", row + "DE\t-0130+00200\tEurope/Berlin\n");
        const std::optional<ZoneTown> town = Town("Europe/Berlin");
        ASSERT_TRUE(town);
        EXPECT_DOUBLE_EQ(town->Latitude, -1.5);
        EXPECT_DOUBLE_EQ(town->Longitude, 2);
    }
}

// Where the zone's name comes from: TZ when it names a zone file, else the link, else the
// name file.
TEST_F(ZoneFixture, FindsTheZoneFromTzTheLinkAndTheNameFile) {
    Write(files_.TimeZoneFile, "Asia/Tokyo\n");
    LocalTimeLink((folder_ / "Europe/Berlin").string());
    struct Case {
        const char* What;
        std::optional<std::string> Tz;
        const char* Zone;
    };
    const Case cases[] = {
        {"no TZ: the link", std::nullopt, "Europe/Berlin"},
        {"a zone name", "America/New_York", "America/New_York"},
        {"a zone name after a colon", ":America/New_York", "America/New_York"},
        {"a zone file's path", ":" + (folder_ / "America/New_York").string(), "America/New_York"},
        {"a rule names no zone", "CET-1CEST,M3.5.0,M10.5.0/3", "Europe/Berlin"},
        {"a name without a zone file", "Mars/Phobos", "Europe/Berlin"},
        {"a path outside the database", "/etc/passwd", "Europe/Berlin"},
        {"a name climbing out", "../tzdb/America/New_York", "Europe/Berlin"},
        {"empty", "", "Europe/Berlin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const std::optional<ZoneTown> town = Town(c.Tz);
        ASSERT_TRUE(town);
        EXPECT_EQ(town->Zone, c.Zone);
    }
}

TEST_F(ZoneFixture, ReadsTheLinkInItsUsualForms) {
    Write(files_.TimeZoneFile, "Asia/Tokyo\n");
    fs::create_directories(temp_.File("etc"));
    fs::create_directories(temp_.File("other/share/zoneinfo/posix/Europe"));
    struct Case {
        const char* What;
        std::string Target;
        const char* Zone;
    };
    const Case cases[] = {
        {"relative", "tzdb/America/New_York", "America/New_York"},
        {"the posix copy", (folder_ / "posix/America/New_York").string(), "America/New_York"},
        // Another copy of the database, as the link of another system names it.
        {"below a zoneinfo folder", temp_.File("other/share/zoneinfo/posix/Europe/Berlin"),
         "Europe/Berlin"},
        {"a chain of links", temp_.File("etc/localtime-alternative"), "Europe/Berlin"},
        {"outside the zone folder: the name file", temp_.File("elsewhere/Berlin"), "Asia/Tokyo"},
        {"to the zone folder itself", folder_.string(), "Asia/Tokyo"},
        {"dangling", temp_.File("nothing"), "Asia/Tokyo"},
    };
    fs::create_symlink(folder_ / "Europe/Berlin", temp_.File("etc/localtime-alternative"));
    Write(temp_.File("elsewhere/Berlin"), "TZif2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        fs::remove(files_.LocalTime);
        LocalTimeLink(c.Target);
        const std::optional<ZoneTown> town = Town();
        ASSERT_TRUE(town);
        EXPECT_EQ(town->Zone, c.Zone);
    }

    // A copied zone file names no zone.
    fs::remove(files_.LocalTime);
    Write(files_.LocalTime, "TZif2");
    ASSERT_TRUE(Town());
    EXPECT_EQ(Town()->Zone, "Asia/Tokyo");
}

// A zone that the new table merged away is in the country table; an old name is a link to
// its new one; the UTC zones and zones of no table have no town.
TEST_F(ZoneFixture, LooksUpOldNamesAndHasNoTownForZonesWithoutOne) {
    struct Case {
        const char* Tz;
        std::optional<std::string> Zone;
    };
    const Case cases[] = {
        {"Europe/Oslo", "Europe/Oslo"},
        {"Europe/Kiev", "Europe/Kyiv"},
        {"US/Eastern", "America/New_York"},
        {"Etc/UTC", std::nullopt},
        {"UTC", std::nullopt},
        {"Etc/GMT+3", std::nullopt},
        {"Antarctica/Troll", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Tz);
        const std::optional<ZoneTown> town = Town(c.Tz);
        ASSERT_EQ(town.has_value(), c.Zone.has_value());
        if (town) {
            EXPECT_EQ(town->Zone, *c.Zone);
        }
    }
    EXPECT_EQ(Town("Europe/Oslo")->Name, "Oslo");
    EXPECT_DOUBLE_EQ(Town("Europe/Oslo")->Latitude, 59 + 55 / 60.0);

    // A link of the database that leads out of it is no old name.
    Write(temp_.File("elsewhere/Berlin"), "TZif2");
    EXPECT_FALSE(Town("Europe/Nowhere"));

    // Nothing names a zone at all.
    EXPECT_FALSE(Town());
}

TEST_F(ZoneFixture, JunkNameFilesNameNoZone) {
    struct Case {
        const char* What;
        std::string Bytes;
        std::optional<std::string> Zone;
    };
    const Case cases[] = {
        {"blanks and CR LF around the name", "  Asia/Tokyo \r\nsecond line\n", "Asia/Tokyo"},
        {"empty", "", std::nullopt},
        {"a binary file",
         std::string("\x7f"
                     "ELF\x02\x01\x01\0\0\0Asia/Tokyo",
                     20),
         std::nullopt},
        {"a path out of the database", "../../etc/passwd\n", std::nullopt},
        {"an absolute path", "/Asia/Tokyo\n", std::nullopt},
        {"two names on the line", "Asia/Tokyo Europe/Berlin\n", std::nullopt},
        {"a name after 4 KiB of blanks", std::string(5000, ' ') + "Asia/Tokyo\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Write(files_.TimeZoneFile, c.Bytes);
        const std::optional<ZoneTown> town = Town();
        ASSERT_EQ(town.has_value(), c.Zone.has_value());
        if (town) {
            EXPECT_EQ(town->Zone, *c.Zone);
        }
    }
    // A folder where the file should be.
    fs::remove(files_.TimeZoneFile);
    fs::create_directories(files_.TimeZoneFile);
    EXPECT_FALSE(Town());
}

TEST_F(ZoneFixture, JunkTablesGiveNoTownButDoNotHideGoodRows) {
    const std::string good = "JP\t+3539+13944\tAsia/Tokyo\n";
    struct Case {
        const char* What;
        std::string Table;
        bool Found;
    };
    const Case cases[] = {
        {"binary junk before the row", std::string("\0\x01\xff\t\t\t\n", 7) + good, true},
        {"rows of too few fields", "JP\tAsia/Tokyo\nJP\n" + good, true},
        {"CR LF line ends", "JP\t+3539+13944\tAsia/Tokyo\r\n", true},
        {"a comment naming the zone", "#JP\t+3539+13944\tAsia/Tokyo\n", false},
        {"the zone as a comment of another row", "JP\t+3539+13944\tAsia/Osaka\tAsia/Tokyo\n",
         false},
        {"a zone that only begins alike", "JP\t+3539+13944\tAsia/Tokyo2\n", false},
        // The tables are small; one this large is not read to its end.
        {"the row after 2 MiB", std::string(2 << 20, '#') + "\n" + good, false},
    };
    Table("zone.tab", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        Table("zone1970.tab", c.Table);
        EXPECT_EQ(Town("Asia/Tokyo").has_value(), c.Found);
    }
    // No tables at all, or a folder in the place of one.
    fs::remove(folder_ / "zone1970.tab");
    fs::remove(folder_ / "zone.tab");
    EXPECT_FALSE(Town("Asia/Tokyo"));
    fs::create_directories(folder_ / "zone1970.tab");
    EXPECT_FALSE(Town("Asia/Tokyo"));
}

} // namespace
} // namespace nimbora::feeds
