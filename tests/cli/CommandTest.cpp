// The nimbora-en and nimbora-ru commands, run as a script would run them.

#include "forecast/DateTime.h"
#include "tests/forecast/FeedBuilder.h"
#include "tests/lang/Iconv.h"
#include "tests/support/Files.h"
#include "tests/support/Process.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace nimbora {
namespace {

using test::ForecastElement;
using test::PeriodFields;
using CommandResult = test::ProcessResult;

// The second is odd, and the parse test expects 12:34:56 as the load time, so the file's time must
// come out cut down to an even second.
constexpr std::time_t kMtime = 1622550897; // 2021-06-01 12:34:57 UTC
// In the C locale the commands write the build's bytes.
const std::vector<std::string> kUtc = {"TZ=UTC", "LC_ALL=C"};

CommandResult En(const std::vector<std::string>& args) {
    return test::RunProcess({NIMBORA_EN, args, kUtc, {}});
}
CommandResult Ru(const std::vector<std::string>& args) {
    return test::RunProcess({NIMBORA_RU, args, kUtc, {}});
}

// Joins the periods' elements in the order given, which is the order the commands number them in,
// and wraps them in one town. Callers begin townAttrs with a blank.
std::string FeedText(const std::string& townAttrs, std::vector<PeriodFields> periods) {
    std::string body;
    for (const PeriodFields& p : periods) {
        body += ForecastElement(p);
    }
    return test::Wrap(test::TownElement(townAttrs, body, 700));
}

// Sets only the part of the day and the hour. The rest keeps the defaults of PeriodFields, and the
// expected temperatures, wind and pressure all over these tests rest on those defaults.
PeriodFields Period(int tod, int hour) {
    PeriodFields p;
    p.Tod = tod;
    p.Hour = hour;
    return p;
}

// Each period's Tod equals its index, so index 0 is the night and index 2 the day. Tests that need
// the two to differ change one of them afterwards.
std::vector<PeriodFields> FourPeriods() {
    return {Period(0, 3), Period(1, 9), Period(2, 15), Period(3, 21)};
}

// GoogleTest builds a new fixture for each test, so each has a scratch folder object of its own
// and the feeds of one test do not meet those of another.
class Command : public ::testing::Test {
protected:
    // Writes a feed with a fixed modification time and returns its path. The name must differ when
    // a test needs several feeds at once, since the same name gives the same path. The checks are
    // EXPECT_ because ASSERT_ cannot be used in a function that returns a value.
    std::string Feed(const std::string& text, const std::string& name = "feed.xml") {
        const std::string path = scratch_.File(name);
        EXPECT_TRUE(test::WriteFile(path, text));
        const timespec times[2] = {{kMtime, 0}, {kMtime, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }
    test::TempFolder scratch_{test::TempFolder::Temp::Leave};
};

// The output is compared as text, so the order of the fields counts here as much as their values.
// Only the hour and the part of the day vary; the other numbers are those of an otherwise
// unchanged period.
std::string PeriodJson(int hour, int tod) {
    return "{\"Day\":18,\"Month\":12,\"Year\":2026,\"Hour\":" + std::to_string(hour) +
           ",\"Weekday\":6,\"Tod\":" + std::to_string(tod) +
           ",\"Cloudiness\":2,\"Precipitation\":10,\"RPower\":0,\"SPower\":1,"
           "\"PressureMax\":745,\"PressureMin\":743,\"TemperatureMax\":-2,"
           "\"TemperatureMin\":-4,\"WindMax\":5,\"WindMin\":3,\"WindDirection\":7,"
           "\"RelWet\":86,\"Icon\":2,\"Condition\":2}";
}

// The "Loaded" number cut out of the output, which is returned without it.
double TakeLoaded(std::string& json) {
    const std::string key = "\"Loaded\":";
    const std::size_t at = json.find(key);
    if (at == std::string::npos) {
        ADD_FAILURE() << json;
        return -1;
    }
    // Only the number goes; the key and the comma stay, so expected texts contain "Loaded":, with
    // nothing between. Without the key the test fails, the text is left as it was and the result
    // is -1.
    const std::size_t from = at + key.size();
    const std::size_t to = json.find(',', from);
    const double value = std::strtod(json.substr(from, to - from).c_str(), nullptr);
    json.erase(from, to - from);
    return value;
}

TEST_F(Command, ParsePrintsTheRecordAsJson) {
    const std::string path = Feed(FeedText(R"( sname="New+York")", FourPeriods()));
    for (const auto& run : {En, Ru}) {
        CommandResult r = run({"parse", path});
        EXPECT_EQ(r.Status, 0) << r.Err;
        // This has to come before the comparison below, because it also cuts the number out of
        // r.Out. The town is expected as New+York: parse hands on the attribute undecoded, while
        // format writes it with a blank.
        EXPECT_EQ(TakeLoaded(r.Out), EncodeDateTime(2021, 6, 1, 12, 34, 56));
        EXPECT_EQ(r.Out, "{\"ok\":true,\"Town\":\"New+York\",\"DayPeriod\":2,\"NightPeriod\":0,"
                         "\"Loaded\":,\"Periods\":[" +
                             PeriodJson(3, 0) + "," + PeriodJson(9, 1) + "," + PeriodJson(15, 2) +
                             "," + PeriodJson(21, 3) + "]}\n");
        EXPECT_EQ(r.Err, "");
    }
}

// The record is still printed when there is no forecast, with ok false, null for both period
// numbers, a load time of 0 and periods full of zeros. A script can tell by the exit code 1 alone.
TEST_F(Command, ParseOfAFeedWithoutForecastsExitsOne) {
    const std::string path =
        Feed(R"(<TOWN sname="Tiny"><FORECAST day="1" tod="2"></FORECAST></TOWN>)");
    CommandResult r = En({"parse", path});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(TakeLoaded(r.Out), 0);
    EXPECT_EQ(r.Out.substr(0, r.Out.find("\"Periods\"")),
              "{\"ok\":false,\"Town\":\"Tiny\",\"DayPeriod\":null,\"NightPeriod\":null,"
              "\"Loaded\":,");
    EXPECT_NE(r.Out.find("{\"Day\":0,\"Month\":0,\"Year\":0,\"Hour\":0,"), std::string::npos);
    EXPECT_EQ(r.Out.find("2026"), std::string::npos);
}

TEST_F(Command, ParseEscapesEveryByteThatIsNotPrintableAscii) {
    const std::string path = Feed(FeedText("  sname=\"\xcc\xee\\\x01\x7f\xff\"", FourPeriods()));
    const CommandResult r = En({"parse", path});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find(R"("Town":"\u00cc\u00ee\\\u0001\u007f\u00ff")"), std::string::npos)
        << r.Out;
    // The closing line feed is left out of the check. Where char is signed, a byte from 0x80 up is
    // negative and fails the first comparison; where it is unsigned, it fails the second.
    for (const char c : r.Out.substr(0, r.Out.size() - 1)) {
        EXPECT_TRUE(c >= 0x20 && c < 0x7f) << static_cast<int>(c);
    }
}

TEST_F(Command, FormatWritesTheTemplateOfOnePeriod) {
    std::vector<PeriodFields> periods = FourPeriods();
    // Makes the night differ from the other periods, so the answer "3 -8" can come only from
    // period 0.
    periods[0].TemperatureMax = -8;
    const std::string path = Feed(FeedText(R"( sname="New+York")", periods));
    struct Case {
        std::vector<std::string> Args;
        std::string Out;
    };
    // Without --period the day is taken, hour 15. The raw string holds a typed backslash n and
    // backslash r, and the pair comes out as one carriage return. After a bare "--" a word that
    // begins with dashes is a template, not an option. One line feed ends each output, even that
    // of an empty template.
    const Case cases[] = {
        {{"format", R"(%town% %hour%h\n\r%loaded%)", path}, "New York 15h\r01.06.2021 12:34\n"},
        {{"format", "%hour% %tod%", path, "--period", "day"}, "15 day\n"},
        {{"format", "%hour% %temperature_max%", path, "--period", "night"}, "3 -8\n"},
        {{"format", "--period", "1", "%hour%", path}, "9\n"},
        {{"format", "%hour%", path, "--period=3"}, "21\n"},
        {{"format", "%hour%", "--period", "0", path}, "3\n"},
        {{"format", "", path}, "\n"},
        {{"format", "--", "--%day%", path}, "--18\n"},
    };
    for (const Case& c : cases) {
        const CommandResult r = En(c.Args);
        EXPECT_EQ(r.Status, 0) << c.Args[1] << r.Err;
        EXPECT_EQ(r.Out, c.Out) << c.Args[1];
    }
}

// --units chooses the units; without it the measurement locale's country does.
TEST_F(Command, FormatWritesTheChosenUnitsElseTheLocales) {
    const std::string path = Feed(FeedText(R"( sname="Omsk")", FourPeriods()));
    const std::string tmpl = "%temperature_min%..%temperature_max% %temperature_unit%, "
                             "%temperature_average%, %wind_max% %wind_unit%, %pressure_max% "
                             "%pressure_unit%";
    struct Case {
        const char* Lang;
        std::vector<std::string> Units;
        const char* Out; // UTF-8
    };
    // The feed has -4 to -2 °C, 5 m/s and 745 mm Hg. In °F that is 24.8 and 28.4, shown as 25 and
    // 28; the wind is 18 km/h, 11.2 mph or 9.7 kn; the pressure is 993.3 hPa or 29.33 inHg. The
    // average is 26, although -3 °C is 26.6 °F and would round to 27. C.UTF-8 names no country and
    // gets the same units as ru_RU.
    const Case cases[] = {
        {"C.UTF-8", {}, "-4..-2 °C, -3, 5 m/s, 745 mm Hg"},
        {"en_US.UTF-8", {}, "25..28 °F, 26, 11 mph, 29.33 inHg"},
        {"de_DE.UTF-8", {}, "-4..-2 °C, -3, 18 km/h, 993 hPa"},
        {"en_GB.UTF-8", {}, "-4..-2 °C, -3, 11 mph, 993 hPa"},
        {"ru_RU.UTF-8", {}, "-4..-2 °C, -3, 5 m/s, 745 mm Hg"},
        {"en_US.UTF-8", {"--units", "metric"}, "-4..-2 °C, -3, 18 km/h, 993 hPa"},
        {"C.UTF-8", {"--units=imperial"}, "25..28 °F, 26, 11 mph, 29.33 inHg"},
        {"C.UTF-8", {"--units", "C,KN,MMHG"}, "-4..-2 °C, -3, 10 kn, 745 mm Hg"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"format", tmpl, path};
        args.insert(args.end(), c.Units.begin(), c.Units.end());
        // LC_ALL and LC_MEASUREMENT are named in the last list because either would outrank LANG,
        // and the machine's own settings would then decide the units.
        const CommandResult r = test::RunProcess({NIMBORA_EN,
                                                  args,
                                                  {"TZ=UTC", std::string("LANG=") + c.Lang},
                                                  {"LC_ALL", "LC_MEASUREMENT"}});
        EXPECT_EQ(r.Status, 0) << c.Lang << r.Err;
        // A UTF-8 locale gets UTF-8, whatever the build's code page.
        EXPECT_EQ(r.Out, std::string(c.Out) + "\n") << c.Lang;
    }
    // The Russian build's labels; the default template reads its literal units as labels.
    const CommandResult ru = Ru({"format", tmpl, path, "--units", "imperial"});
    // Ru runs with LC_ALL=C, so the labels come in the build's Windows-1251 bytes and the expected
    // text is converted to match.
    EXPECT_EQ(
        ru.Out,
        test::Iconv("25..28 °F, 26, 11 миль/ч, 29.33 дюйм рт. ст.\n", "UTF-8", "CP1251").value());
    const std::string defaultTemplate = Ru({"default-template"}).Out;
    // default-template ends its output with a line feed; it is cut off here because format adds
    // one of its own.
    const CommandResult day = Ru({"format", defaultTemplate.substr(0, defaultTemplate.size() - 1),
                                  path, "--units=f,kmh,inhg"});
    EXPECT_EQ(day.Out, test::Iconv("18/12 Пт, день:\rоблачно,без осадков, 25..28 °F, Давление: "
                                   "29.33 дюйм рт. ст.\rВлажность: 86%, Ветер С-З, 18 км/ч\n",
                                   "UTF-8", "CP1251")
                           .value());

    // An unknown name, a list of two units where the accepted one above has three, and an option
    // without its value are all usage errors: exit code 64, a message that names the option, and
    // nothing on standard output.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--units", "kelvin"}, {"--units=f,mph"}, {"--units"}}) {
        std::vector<std::string> args = {"format", tmpl, path};
        args.insert(args.end(), bad.begin(), bad.end());
        const CommandResult r = En(args);
        EXPECT_EQ(r.Status, 64) << bad[0];
        EXPECT_NE(r.Err.find("--units "), std::string::npos) << r.Err;
        EXPECT_EQ(r.Out, "");
    }
}

// A feed's control bytes reach a terminal escaped, and a pipe unchanged.
TEST_F(Command, ControlBytesOfAFeedAreEscapedOnATerminalOnly) {
    // ESC ] 0 ; x BEL (a window title), the C1 control CSI in UTF-8, a CP1251 letter byte
    // 0x9B outside UTF-8, DEL, and a tab and a letter that stay.
    const std::string path =
        Feed(FeedText(R"( sname="a%1B]0;x%07%C2%9B%9B%7F%09%C3%A9")", FourPeriods()));
    const std::string raw = "a\x1B]0;x\x07\xC2\x9B\x9B\x7F\t\xC3\xA9\n";
    // RunOnTerminal is given only a command line, so the locale is set in the test's own
    // environment for as long as this object lives.
    const test::ScopedEnv locale("LC_ALL", "C");
    for (const char* program : {NIMBORA_EN, NIMBORA_RU}) {
        SCOPED_TRACE(program);
        const test::TerminalRun shown = test::RunOnTerminal({program, "format", "%town%", path});
        EXPECT_EQ(shown.Status, 0) << shown.Shown;
        EXPECT_EQ(shown.Shown, "a\\x1B]0;x\\x07\\xC2\\x9B\\x9B\\x7F\t\xC3\xA9\n");
        const CommandResult piped =
            test::RunProcess({program, {"format", "%town%", path}, kUtc, {}});
        EXPECT_EQ(piped.Out, raw);
    }
}

TEST_F(Command, FormatWritesTheBuildsBytes) {
    const std::string path = Feed(FeedText(R"( sname="%CC%EE%F1%EA%E2%E0")", FourPeriods()));
    const CommandResult ru = Ru({"format", "%town%: %weekday% %tod%, %cl_pr%", path});
    EXPECT_EQ(ru.Status, 0);
    EXPECT_EQ(ru.Out, "\xcc\xee\xf1\xea\xe2\xe0: \xcf\xf2 \xe4\xe5\xed\xfc, "
                      "\xce\xe1\xeb\xe0\xf7\xed\xee\n");
    // The town's bytes pass unchanged through both builds, and %cl_pr% gives the same bytes in
    // both as well. Only the weekday and the part of the day follow the build's language here.
    const CommandResult en = En({"format", "%town%: %weekday% %tod%, %cl_pr%", path});
    EXPECT_EQ(en.Out, "\xcc\xee\xf1\xea\xe2\xe0: Fri day, \xce\xe1\xeb\xe0\xf7\xed\xee\n");
}

// Where the locale reads UTF-8 the text goes out in UTF-8: the build's code-page bytes
// converted, a UTF-8 town name and a template typed in UTF-8 as they are; --raw and other
// locales keep the build's bytes.
TEST_F(Command, FormatWritesTheLocalesCharacterSet) {
    // Tromsø in UTF-8, as the service sends a name the page lacks, and 0x98, which
    // Windows-1251 leaves undefined.
    const std::string path = Feed(FeedText(R"( sname="Troms%C3%B8%20%98")", FourPeriods()));
    struct Case {
        const char* Program;
        std::vector<std::string> Args;
        const char* Locale;
        std::string Out;
    };
    // Byte B0 is the degree sign in both code pages and becomes C2 B0 in a UTF-8 locale, while a
    // degree sign typed in UTF-8 is not converted a second time. The undefined 0x98 turns into
    // U+FFFD. The literals are split after \xB0 because the C that follows would be read as
    // another hex digit.
    const Case cases[] = {
        {NIMBORA_RU, {"%weekday% %tod% \xB0"}, "C.UTF-8", "Пт день °\n"},
        {NIMBORA_RU, {"%weekday% %tod% \xB0"}, "C", "\xCF\xF2 \xE4\xE5\xED\xFC \xB0\n"},
        {NIMBORA_RU,
         {"%weekday% %tod% \xB0", "--raw"},
         "C.UTF-8",
         "\xCF\xF2 \xE4\xE5\xED\xFC \xB0\n"},
        {NIMBORA_RU, {"%town%, %tod%"}, "C.UTF-8", "Tromsø \xEF\xBF\xBD, день\n"},
        {NIMBORA_EN,
         {"%temperature_max% \xB0"
          "C"},
         "C.UTF-8",
         "-2 °C\n"},
        {NIMBORA_EN, {"%temperature_max% °C"}, "C.UTF-8", "-2 °C\n"},
        {NIMBORA_EN,
         {"%temperature_max% \xB0"
          "C"},
         "POSIX",
         "-2 \xB0"
         "C\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args[0] + " " + c.Locale);
        std::vector<std::string> args = {"format", c.Args[0], path};
        // Args[0] is the template and already stands before the path; what is left, such as --raw,
        // goes after it.
        args.insert(args.end(), c.Args.begin() + 1, c.Args.end());
        const CommandResult r =
            test::RunProcess({c.Program, args, {"TZ=UTC", std::string("LC_ALL=") + c.Locale}, {}});
        EXPECT_EQ(r.Status, 0) << r.Err;
        EXPECT_EQ(r.Out, c.Out);
    }
    // A terminal gets the same, with its controls still escaped.
    const test::ScopedEnv locale("LC_ALL", "C.UTF-8");
    const test::TerminalRun shown =
        test::RunOnTerminal({NIMBORA_RU, "format", "%tod%\x1B[2J", path});
    // The word is converted to UTF-8 first and only the ESC byte is escaped; the letters of the
    // day must not be taken for stray high bytes.
    EXPECT_EQ(shown.Shown, "день\\x1B[2J\n");
}

TEST_F(Command, FormatFailures) {
    const std::string badTown = Feed(FeedText(R"( sname="Omsk%4")", FourPeriods()), "bad.xml");
    std::vector<PeriodFields> noDay = FourPeriods();
    // Two periods now have Tod 1 and none has 2, so the feed has forecasts but no day.
    noDay[2].Tod = 1;
    const std::string withoutDay = Feed(FeedText(R"( sname="A")", noDay), "noday.xml");
    const std::string tiny = Feed(R"(<TOWN sname="A"></TOWN>)", "tiny.xml");

    // The template does not use the town, and still the broken name is an error: exit code 2, with
    // the position of the percent sign, the fifth character of Omsk%4.
    CommandResult r = En({"format", "no placeholder", badTown});
    EXPECT_EQ(r.Status, 2);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Error decoding URL style (%XX) encoded string at position 5\n");

    r = En({"format", "%day%", withoutDay});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("no day period"), std::string::npos) << r.Err;
    // A number picks the period by its place in the feed, not by its Tod, so period 2 can be
    // printed although it is not the day here.
    EXPECT_EQ(En({"format", "%day%", withoutDay, "--period", "2"}).Out, "18\n");

    r = En({"format", "%day%", tiny});
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("no forecast"), std::string::npos) << r.Err;
    EXPECT_EQ(r.Out, "");
}

TEST_F(Command, DefaultTemplateIsTheBuildsOwnBytes) {
    const CommandResult en = En({"default-template"});
    EXPECT_EQ(en.Status, 0);
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text. The backslashes are printed as typed characters, for format to interpret
    // later.
    EXPECT_EQ(en.Out.rfind("%day%/%month% %weekday%, %tod%:\\n\\r", 0), 0u) << en.Out;
    EXPECT_NE(en.Out.find("%temperature_max% \xb0"
                          "C, pressure: %pressure_max% mm"),
              std::string::npos);
    const CommandResult ru = Ru({"default-template"});
    EXPECT_EQ(ru.Status, 0);
    EXPECT_NE(ru.Out.find("\xb0"
                          "C, \xc4\xe0\xe2\xeb\xe5\xed\xe8\xe5: %pressure_max%"),
              std::string::npos);
    // What format makes of it for the sample's day period, as a script would chain them.
    const std::string path = Feed(FeedText(R"( sname="A")", FourPeriods()));
    std::string tmpl = en.Out.substr(0, en.Out.size() - 1);
    // Each typed \n\r of the template has become one carriage return, and the only line feed is
    // the one format adds at the end.
    EXPECT_EQ(En({"format", tmpl, path}).Out,
              "18/12 Fri, day:\rcloudy,no precipitation, -4..-2 \xb0"
              "C, pressure: 745 mm\r"
              "relwet: 86%, wind N-W, 5 m/s\n");
    EXPECT_EQ(En({"default-template", "x"}).Status, 64);
}

TEST_F(Command, BadUsageExits64AndAnUnreadableFile66) {
    const std::string path = Feed(FeedText(R"( sname="A")", FourPeriods()));
    // Period numbers run from 0 to 3, so 4 is refused, and so is a name such as evening. A missing
    // file, one argument too many and an unknown option end the same way.
    const std::vector<std::string> usages[] = {
        {},
        {"frobnicate"},
        {"parse"},
        {"parse", path, path},
        {"format", "%day%"},
        {"format", "%day%", path, "extra"},
        {"format", "%day%", path, "--period"},
        {"format", "%day%", path, "--period", "4"},
        {"format", "%day%", path, "--period=evening"},
        {"format", "%day%", path, "--verbose"},
    };
    for (const auto& args : usages) {
        const CommandResult r = En(args);
        EXPECT_EQ(r.Status, 64) << (args.empty() ? "" : args[0]);
        EXPECT_NE(r.Err.find("usage: nimbora-en"), std::string::npos);
        EXPECT_EQ(r.Out, "");
    }
    EXPECT_NE(Ru({}).Err.find("usage: nimbora-ru"), std::string::npos);

    const CommandResult help = En({"help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("parse FILE"), std::string::npos);

    const std::string missing = scratch_.File("missing.xml");
    const std::string fifo = scratch_.File("fifo.xml");
    // Opening a named pipe for reading normally waits until someone writes to it. Nobody does
    // here, so the command must turn the pipe down instead of waiting, or this test would hang.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const auto& args :
         {std::vector<std::string>{"parse", missing}, std::vector<std::string>{"parse", fifo},
          std::vector<std::string>{"format", "%day%", missing},
          std::vector<std::string>{"parse", scratch_.Path()}}) {
        const CommandResult r = En(args);
        EXPECT_EQ(r.Status, 66) << args[1];
        // The path is the last argument in each of these runs, so the message must name the file
        // that could not be read.
        EXPECT_NE(r.Err.find(args.back()), std::string::npos) << r.Err;
    }
}

} // namespace
} // namespace nimbora
