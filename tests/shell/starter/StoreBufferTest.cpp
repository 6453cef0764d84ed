// GetCFGString never writes past the length it is given, and always terminates.

#include "tests/shell/starter/StoreFixture.h"

#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace nimbora::test {
namespace {

// The texts read here hold lowercase letters, spaces and bytes from 0xCC up, so none of their
// bytes can be mistaken for this one.
constexpr unsigned char kCanary = 0x5A;
constexpr int kGuard = 16;

// The letters run through the alphabet and start again, so Text(28) ends in "zab". Neighbouring
// characters differ, which makes a cut one place off or a shifted copy show up in a comparison.
std::string Text(std::size_t length) {
    std::string text;
    for (std::size_t i = 0; i < length; ++i) {
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}

// Reads into a buffer of exactly `length` bytes (the sanitizers see any byte beyond it) and
// into one with guard bytes after `length` (seen without them); both must agree.
class BufferRead {
public:
    BufferRead(TConfigStore store, const char* key, const char* defaultValue, int length) {
        TCfgHandle handle{};
        OpenCFGr(store, &handle);
        FindSection(kSection, kSectionRead, &handle);
        // A negative length becomes a size of zero for the allocations, while GetCFGString still
        // receives it as given.
        const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
        const std::unique_ptr<char[]> exact(new char[size == 0 ? 1 : size]);
        // With no zeros in the buffer beforehand, a missing terminator lets Text() run on into the
        // guard bytes and return a string longer than expected.
        guarded_.assign(size + kGuard, static_cast<char>(kCanary));
        GetCFGString(key, defaultValue, exact.get(), length, &handle);
        GetCFGString(key, defaultValue, guarded_.data(), length, &handle);
        CloseCFGr(&handle);
        if (size > 0) {
            // The strnlen test has to come first, because strcmp may run only once a zero is known
            // to lie inside the exact buffer. With no room there is nothing to compare and the
            // flag stays true.
            exactMatches_ =
                strnlen(exact.get(), size) < size && std::strcmp(exact.get(), guarded_.data()) == 0;
        }
        size_ = size;
    }

    std::string Text() const {
        return std::string(guarded_.data(), strnlen(guarded_.data(), guarded_.size()));
    }
    bool ExactMatches() const { return exactMatches_; }
    bool GuardIntact() const {
        // For a length of 201 this checks bytes 201 to 216. What lies between the terminator and
        // the length is left unchecked.
        for (std::size_t i = size_; i < guarded_.size(); ++i) {
            if (static_cast<unsigned char>(guarded_[i]) != kCanary) {
                return false;
            }
        }
        return true;
    }
    // At size zero the guard check covers the whole buffer from byte 0, so even a lone terminator
    // makes this false.
    bool Untouched() const { return size_ == 0 && GuardIntact(); }

private:
    std::vector<char> guarded_;
    std::size_t size_ = 0;
    bool exactMatches_ = true;
};

TEST_F(StoreTest, LongValuesAndDefaultsAreCutToTheBuffer) {
    // The plug-in's buffer lengths, with values that fit, fill or overrun them.
    for (const int length : {201, 261, 101}) {
        // For 201 the values are 0, 199, 200, 201, 202 and 603 bytes long. 200 is the longest that
        // fits beside the terminator.
        for (const std::size_t valueLength :
             {std::size_t(0), std::size_t(length - 2), std::size_t(length - 1), std::size_t(length),
              std::size_t(length + 1), std::size_t(3 * length)}) {
            const std::string value = Text(valueLength);
            WriteStrings(kSection, {{"value", value}});
            const std::string expected = value.substr(0, static_cast<std::size_t>(length - 1));

            const BufferRead stored(Store(), "value", "default", length);
            EXPECT_EQ(stored.Text(), expected) << length << " " << valueLength;
            EXPECT_TRUE(stored.GuardIntact()) << length << " " << valueLength;
            EXPECT_TRUE(stored.ExactMatches()) << length << " " << valueLength;

            // The same text now arrives as the default of a missing key, and has to be cut at the
            // same place as a stored one.
            const BufferRead fallback(Store(), "absent", value.c_str(), length);
            EXPECT_EQ(fallback.Text(), expected) << length << " " << valueLength;
            EXPECT_TRUE(fallback.GuardIntact()) << length << " " << valueLength;
        }
    }
}

TEST_F(StoreTest, LengthCountsTheBytesAStoredTextStandsFor) {
    // Three bytes that the file holds as twelve characters.
    WriteStrings(kSection, {{"town", "\xCC\xEE\xF1"}});
    // Three bytes of room give two of text and the zero. Counting the file's characters instead
    // would cut inside the first four-character escape.
    const BufferRead read(Store(), "town", "", 3);
    EXPECT_EQ(read.Text(), "\xCC\xEE");
    EXPECT_TRUE(read.GuardIntact());
}

TEST_F(StoreTest, NoRoomWritesNothingAndOneByteHoldsTheZero) {
    WriteStrings(kSection, {{"value", "text"}});
    // INT_MIN is the length from which subtracting one for the terminator would overflow.
    for (const int length : {0, -1, INT_MIN}) {
        EXPECT_TRUE(BufferRead(Store(), "value", "default", length).Untouched()) << length;
        EXPECT_TRUE(BufferRead(Store(), "absent", "default", length).Untouched()) << length;
    }
    const BufferRead one(Store(), "value", "default", 1);
    EXPECT_EQ(one.Text(), "");
    EXPECT_TRUE(one.GuardIntact());
}

TEST_F(StoreTest, DefaultMayLieInTheCallersBuffer) {
    char buffer[32] = "default text";
    TCfgHandle handle{};
    OpenCFGr(Store(), &handle);
    FindSection(kSection, kSectionRead, &handle);
    // Source and target are the same memory, so clearing the target before reading the default
    // would lose the text.
    GetCFGString("absent", buffer, buffer, sizeof buffer, &handle);
    EXPECT_STREQ(buffer, "default text");
    // Cut in place to four characters and the zero, so the buffer holds "defa" from here on.
    GetCFGString("absent", buffer, buffer, 5, &handle);
    EXPECT_STREQ(buffer, "defa");
    GetCFGString("absent", nullptr, buffer, sizeof buffer, &handle);
    EXPECT_STREQ(buffer, "") << "no default reads as an empty one";
    CloseCFGr(&handle);
}

} // namespace
} // namespace nimbora::test
