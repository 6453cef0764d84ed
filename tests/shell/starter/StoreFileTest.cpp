// The store's file: bad files read as empty ones, a write keeps what it does not change and
// never loses a user's file, owner-only permissions, and calls on handles used wrongly.

#include "tests/shell/starter/StoreFixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace nimbora::test {
namespace {

// Every kind of read of an empty store gives the default or leaves the caller's value.
void ExpectEmptyStore(TConfigStore store, const std::string& what) {
    // The default of 7 differs from the values of X in the files used here, so a value that slips
    // through from a bad file is noticed.
    TCfgHandle handle{};
    OpenCFGr(store, &handle);
    FindSection(kSection, kSectionRead, &handle);
    EXPECT_EQ(GetCFGInt("X", 7, &handle), 7) << what;
    char text[16];
    GetCFGString("format0", "default", text, sizeof text, &handle);
    EXPECT_STREQ(text, "default") << what;
    // Points and rectangles take no default argument. Their starting values stand in for one, and
    // have to survive the call.
    POINT point{3, 4};
    GetCFGPoint("PicXY", &point, &handle);
    EXPECT_EQ(point.x, 3) << what;
    EXPECT_EQ(point.y, 4) << what;
    RECT rect{1, 2, 3, 4};
    GetCFGRect("TextRect0", &rect, &handle);
    EXPECT_EQ(rect.right, 3) << what;
    // Unlike a point, a font record is filled in even when the key is missing. It starts zeroed
    // here, so the face and size checked below must come from the call.
    TCfgFont font{};
    GetCFGFontEx("font0", &font, &handle);
    EXPECT_STREQ(font.FaceName, "DejaVu Sans") << what;
    EXPECT_EQ(font.PointSize, 9) << what;
    CloseCFGr(&handle);
}

TEST_F(StoreTest, BadFilesReadAsEmptyAndAreKeptAsideWhenReplaced) {
    // KeptAside tells a file that cannot be parsed as a key file, which is copied before it is
    // replaced, from one that parses and is simply updated.
    struct Case {
        const char* What;
        std::string Bytes;
        bool KeptAside;
    };
    std::string binary;
    // 131 is odd, so a run of 256 steps meets each byte value once, zero and line feed included.
    // The sequence starts 7, 138, 13 and goes round sixteen times.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 131 + 7) % 256);
    }
    // The last two cases differ in the line "format0", which has no equals sign. That one line
    // makes the whole file unparsable, whereas numbers and fonts of the wrong kind only make their
    // own keys read as missing.
    const Case cases[] = {
        {"empty", "", false},
        {"only comments", "# nothing here yet\n\n", false},
        {"text", "not a key file at all\n", true},
        {"keys before any group", "X=5\n[Nimbora]\nY=6\n", true},
        {"unclosed group", "[Nimbora\nX=5\n", true},
        {"binary", binary, true},
        {"one long line", std::string(1 << 20, 'x'), true},
        {"values of the wrong kind",
         "[Nimbora]\nX=seven\nformat0\nPicXY=1,2,3\nTextRect0=a,b,c,d\nfont0=Arial,huge\n", true},
        {"wrong kinds in a key file",
         "[Nimbora]\nX=seven\nPicXY=1,2,3\nTextRect0=a,b,c,d\nfont0=Arial,huge\n", false},
    };
    for (const Case& c : cases) {
        // A fresh folder keeps the ".broken" copy of one case from being counted in the next. The
        // store stays registered throughout, as it is tied to the path and not to a particular
        // file.
        std::filesystem::remove_all(Folder());
        std::filesystem::create_directory(Folder());
        WriteFile(Path(), c.Bytes);
        ExpectEmptyStore(Store(), c.What);

        // Writing is what triggers the copy. The read before it leaves the bad file where it is.
        WriteInts(kSection, {{"Y", 6}});
        EXPECT_EQ(ReadInt(kSection, "Y", 0), 6) << c.What;
        EXPECT_EQ(FileExists(Path() + ".broken"), c.KeptAside) << c.What;
        if (c.KeptAside) {
            // Comparing to a plain boolean keeps a failure from printing 4096 binary bytes or a
            // line of a megabyte.
            EXPECT_TRUE(ReadFile(Path() + ".broken") == c.Bytes) << c.What;
            EXPECT_EQ(FileMode(Path() + ".broken"), 0600u) << c.What;
        }
    }
}

TEST_F(StoreTest, MissingFileReadsAsEmptyAndIsCreatedByAWrite) {
    ExpectEmptyStore(Store(), "missing");
    EXPECT_FALSE(FileExists(Path())) << "reading creates nothing";
    WriteInts(kSection, {{"X", 5}});
    EXPECT_EQ(ReadFile(Path()), "[Nimbora]\nX=5\n");
}

TEST_F(StoreTest, EditorsMarksAndLineEndsAreRead) {
    // The first text opens with a UTF-8 byte order mark, which must not hide the group header. In
    // the second the value is followed by a carriage return, which must not make 5 an invalid
    // number.
    for (const char* bytes : {"\xEF\xBB\xBF[Nimbora]\nX=5\n", "[Nimbora]\r\nX=5\r\n"}) {
        WriteFile(Path(), bytes);
        EXPECT_EQ(ReadInt(kSection, "X", 0), 5) << bytes;
    }
}

TEST_F(StoreTest, EachBrokenFileGetsACopyOfItsOwn) {
    WriteFile(Path(), "first broken file\n");
    WriteInts(kSection, {{"X", 1}});
    // This overwrites the good file that the write before it made. The name ".broken" is already
    // taken, so the second copy has to move on to ".broken.1" and leave the first as it was.
    WriteFile(Path(), "second broken file\n");
    WriteInts(kSection, {{"X", 2}});
    EXPECT_EQ(ReadFile(Path() + ".broken"), "first broken file\n");
    EXPECT_EQ(ReadFile(Path() + ".broken.1"), "second broken file\n");
    EXPECT_EQ(ReadInt(kSection, "X", 0), 2);
}

TEST_F(StoreTest, WriteKeepsEverythingItDoesNotSet) {
    // The file holds things the write has no use for: a foreign section, comments, a font that
    // would not parse and a translated key. They have to come through as raw text, without being
    // interpreted and written anew.
    WriteFile(Path(), "# Settings of the forecast plug-in\n"
                      "[Other]\n"
                      "# about the other section\n"
                      "Key=some value\n"
                      "\n"
                      "[Nimbora]\n"
                      "# where the first window sits\n"
                      "X=1\n"
                      "Y=2\n"
                      "format0=%day%\\n\\r%tod%\n"
                      "font0=Arial,huge\n"
                      "Name[ru]=translated\n");
    // X exists and is changed in place, under its comment. X2 is new and goes to the end of its
    // section.
    WriteInts(kSection, {{"X", 100}, {"X2", 200}});
    // The one change besides the values: a blank line after the comment that opens the file.
    EXPECT_EQ(ReadFile(Path()), "# Settings of the forecast plug-in\n"
                                "\n"
                                "[Other]\n"
                                "# about the other section\n"
                                "Key=some value\n"
                                "\n"
                                "[Nimbora]\n"
                                "# where the first window sits\n"
                                "X=100\n"
                                "Y=2\n"
                                "format0=%day%\\n\\r%tod%\n"
                                "font0=Arial,huge\n"
                                "Name[ru]=translated\n"
                                "X2=200\n");
}

TEST_F(StoreTest, SavedFileIsTheOwnersOnlyInFoldersMadeForIt) {
    // Neither "config" nor "veskel" exists yet, so the save has to create both, and both modes are
    // checked below.
    const std::string nested = Folder() + "/config/veskel/plugin.ini";
    const TConfigStore store = StarterOpenStore(nested.c_str());
    TCfgHandle handle{};
    OpenCFGw(store, &handle);
    FindSection(kSection, kSectionWrite, &handle);
    SetCFGString("Hash", "scrambled", &handle);
    CloseCFGw(store, 0, &handle);
    StarterCloseStore(store);
    EXPECT_EQ(FileMode(nested), 0600u);
    EXPECT_EQ(FileMode(Folder() + "/config/veskel"), 0700u);
    EXPECT_EQ(FileMode(Folder() + "/config"), 0700u);

    WriteFile(Path(), "[Nimbora]\n");
    // An explicit chmod gives 0644 whatever the process's umask is. It is an ASSERT because the
    // last check proves nothing if the mode was not widened first.
    ASSERT_EQ(chmod(Path().c_str(), 0644), 0);
    WriteInts(kSection, {{"X", 1}});
    EXPECT_EQ(FileMode(Path()), 0600u) << "a file readable by others is made private";
}

TEST_F(StoreTest, FileThatCannotBeReadIsNeverReplaced) {
    std::filesystem::create_directory(Path()); // something that is not a file at its name
    // A file inside makes the folder's survival visible: had it been removed and made again,
    // "inside" would be gone.
    WriteFile(Path() + "/inside", "kept");
    ExpectEmptyStore(Store(), "folder");
    WriteInts(kSection, {{"X", 1}});
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    EXPECT_EQ(ReadFile(Path() + "/inside"), "kept");
    // A copy is for a file that was read and found bad. Here nothing could be read, so the write
    // is dropped and no copy is made.
    EXPECT_FALSE(FileExists(Path() + ".broken"));
}

TEST_F(StoreTest, SectionFoundForWritingExistsEvenWithoutKeys) {
    TCfgHandle handle{};
    OpenCFGw(Store(), &handle);
    // Finding a section for reading does not create it, so "Read only" is missing from the file
    // below although the same open is saved.
    FindSection("Read only", kSectionRead, &handle);
    FindSection(kSection, kSectionWrite, &handle);
    CloseCFGw(Store(), 0, &handle);
    EXPECT_EQ(ReadFile(Path()), "[Nimbora]\n");
}

TEST_F(StoreTest, NamesAKeyFileCannotHoldAreNeverStored) {
    // These names would break the line format: an equals sign ends a key early, a line break
    // splits it, and "#" or a bracket changes what the line means. Spaces at the ends would be
    // lost on reading. A space in the middle is fine, as "good key" shows.
    const char* badKeys[] = {"a=b", "x\ny",  "cr\r",   "#comment", "[group]",
                             "br]", " lead", "trail ", "",         nullptr};
    const char* badSections[] = {"a]b", "[x", "line\nbreak", "", nullptr};
    TCfgHandle handle{};
    OpenCFGw(Store(), &handle);
    for (const char* section : badSections) {
        // A refused section leaves none selected, so the two sets after it go nowhere and do not
        // fall into a section found earlier.
        FindSection(section, kSectionWrite, &handle);
        SetCFGInt("Z", 1, &handle);
        SetCFGString("Z", "lost", &handle);
    }
    // Refused names do not spoil the open: a valid section and key that follow are still saved by
    // the same close.
    FindSection(kSection, kSectionWrite, &handle);
    for (const char* key : badKeys) {
        SetCFGInt(key, 1, &handle);
        SetCFGString(key, "lost", &handle);
    }
    SetCFGInt("good key", 3, &handle);
    CloseCFGw(Store(), 0, &handle);

    EXPECT_EQ(ReadFile(Path()), "[Nimbora]\ngood key=3\n");
    // Reading by a refused name gives the default too, so a caller sees the same result as for a
    // missing key.
    for (const char* key : badKeys) {
        EXPECT_EQ(ReadInt(kSection, key, -1), -1) << (key == nullptr ? "null" : key);
    }
    for (const char* section : badSections) {
        EXPECT_EQ(ReadInt(section, "Z", -1), -1) << (section == nullptr ? "null" : section);
    }
}

TEST_F(StoreTest, HandlesUsedWronglyActOnAnEmptyStore) {
    WriteInts(kSection, {{"X", 5}});
    const std::string before = ReadFile(Path());

    TCfgHandle never{}; // never opened
    FindSection(kSection, kSectionWrite, &never);
    EXPECT_EQ(GetCFGInt("X", -1, &never), -1);
    // The buffer starts full of other text, so "dflt" must have been written by the call even
    // though the handle was not opened.
    char text[8] = "zzzzzzz";
    GetCFGString("X", "dflt", text, sizeof text, &never);
    EXPECT_STREQ(text, "dflt");
    SetCFGInt("X", 9, &never);
    CloseCFGw(Store(), 0, &never);

    TCfgHandle garbage;
    // The slots hold an address that belongs to nothing. The calls must recognise a handle by its
    // value, since following such a pointer would crash the test.
    for (void*& slot : garbage.Data) {
        slot = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xDEADBEEF));
    }
    FindSection(kSection, kSectionRead, &garbage);
    EXPECT_EQ(GetCFGInt("X", -1, &garbage), -1);
    CloseCFGw(Store(), 0, &garbage);
    CloseCFGr(&garbage);

    TCfgHandle open{};
    OpenCFGw(Store(), &open);
    FindSection(kSection, kSectionWrite, &open);
    // The copy carries the same data as the open write. Once that write has ended, the copy must
    // give the default, not the unsaved 9 or the 5 in the file.
    TCfgHandle copy = open;
    SetCFGInt("X", 9, &open);
    OpenCFGr(Store(), &open); // opening again ends the unsaved write
    FindSection(kSection, kSectionRead, &open);
    EXPECT_EQ(GetCFGInt("X", -1, &open), 5);
    EXPECT_EQ(GetCFGInt("X", -1, &copy), -1) << "a copy of an ended open names nothing";
    CloseCFGr(&open);
    // Closing twice, and then closing as a write what was opened as a read, must change nothing.
    CloseCFGr(&open);
    CloseCFGw(Store(), 0, &open);

    // A null handle is accepted by each of the calls, here mostly together with null targets, and
    // the one read with a result returns its default.
    OpenCFGr(Store(), nullptr);
    FindSection(kSection, kSectionRead, nullptr);
    EXPECT_EQ(GetCFGInt("X", -1, nullptr), -1);
    GetCFGString("X", "", nullptr, 10, nullptr);
    GetCFGPoint("X", nullptr, nullptr);
    GetCFGRect("X", nullptr, nullptr);
    GetCFGFontEx("X", nullptr, nullptr);
    SetCFGInt("X", 1, nullptr);
    SetCFGString("X", nullptr, nullptr);
    CloseCFGr(nullptr);
    CloseCFGw(Store(), 0, nullptr);

    // Comparing the whole file catches a 9 or a 1 saved through one of the handles above.
    EXPECT_EQ(ReadFile(Path()), before);
}

TEST_F(StoreTest, UnknownStoreReadsEmptyAndSavesNowhere) {
    // Zero is what StarterOpenStore returns for a null or empty path, so a caller that ignores a
    // failed open ends up here.
    for (const TConfigStore unknown : {TConfigStore(0), TConfigStore(0x7FFFFFFF)}) {
        ExpectEmptyStore(unknown, "unknown store");
        TCfgHandle handle{};
        OpenCFGw(unknown, &handle);
        FindSection(kSection, kSectionWrite, &handle);
        SetCFGInt("X", 1, &handle);
        CloseCFGw(unknown, 0, &handle);
    }
    // The fixture's own store has written nothing, so a file in the folder could only come from
    // the unknown ones.
    EXPECT_TRUE(std::filesystem::is_empty(Folder()));
}

TEST_F(StoreTest, RegistryNamesEachStoreItsFile) {
    // Opening a path a second time gives a second number, so closing this one leaves the fixture's
    // store usable for the read at the end.
    const TConfigStore again = StarterOpenStore(Path().c_str());
    EXPECT_NE(again, 0u);
    EXPECT_NE(again, Store());
    EXPECT_STREQ(StarterStorePath(again), Path().c_str());
    EXPECT_EQ(StarterOpenStore(nullptr), 0u);
    EXPECT_EQ(StarterOpenStore(""), 0u);

    // A write that is open when its store is closed still lands in the file.
    TCfgHandle handle{};
    OpenCFGw(again, &handle);
    FindSection(kSection, kSectionWrite, &handle);
    SetCFGInt("X", 4, &handle);
    // From here the number no longer leads to a path. The open write must already hold what it
    // needs to save, since CloseCFGw is still given the closed number.
    StarterCloseStore(again);
    EXPECT_EQ(StarterStorePath(again), nullptr);
    CloseCFGw(again, 0, &handle);
    EXPECT_EQ(ReadInt(kSection, "X", 0), 4);
}

} // namespace
} // namespace nimbora::test
