/*
 * Gives each test a settings file of its own, registered as a store from construction to
 * destruction, and wraps the handle calls into single reads and writes. Each helper opens a
 * handle, finds the section, gets or sets, and closes again, so helpers share nothing but the
 * store and its file. The two file checks ask the disk directly, without the store.
 */
#include "tests/shell/starter/StoreFixture.h"

#include <sys/stat.h>

namespace nimbora::test {

bool FileExists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    return lstat(path.c_str(), &info) == 0;
}

unsigned FileMode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    // The mask drops the file type and keeps the permission bits. If stat fails, the zeroed record
    // makes the result 0.
    return info.st_mode & 07777;
}

StoreTest::StoreTest() : path_(folder_.File("plugin.ini")) {
    store_ = StarterOpenStore(path_.c_str());
}

StoreTest::~StoreTest() {
    // The members are destroyed after this body, so the store is closed while its folder object
    // still exists.
    StarterCloseStore(store_);
}

void StoreTest::WriteInts(const char* section,
                          std::initializer_list<std::pair<const char*, int>> values) {
    TCfgHandle handle{};
    OpenCFGw(store_, &handle);
    FindSection(section, kSectionWrite, &handle);
    for (const auto& [key, value] : values) {
        SetCFGInt(key, value, &handle);
    }
    CloseCFGw(store_, 0, &handle);
}

void StoreTest::WriteStrings(const char* section,
                             std::initializer_list<std::pair<const char*, std::string>> values) {
    TCfgHandle handle{};
    OpenCFGw(store_, &handle);
    FindSection(section, kSectionWrite, &handle);
    for (const auto& [key, value] : values) {
        SetCFGString(key, value.c_str(), &handle);
    }
    CloseCFGw(store_, 0, &handle);
}

int StoreTest::ReadInt(const char* section, const char* key, int defaultValue) {
    TCfgHandle handle{};
    OpenCFGr(store_, &handle);
    FindSection(section, kSectionRead, &handle);
    const int value = GetCFGInt(key, defaultValue, &handle);
    CloseCFGr(&handle);
    return value;
}

std::string StoreTest::ReadString(const char* section, const char* key, const char* defaultValue,
                                  int length) {
    // length must be at least 1, because the result is read up to a terminating zero.
    std::vector<char> buffer(static_cast<std::size_t>(length));
    TCfgHandle handle{};
    OpenCFGr(store_, &handle);
    FindSection(section, kSectionRead, &handle);
    GetCFGString(key, defaultValue, buffer.data(), length, &handle);
    CloseCFGr(&handle);
    return std::string(buffer.data());
}

} // namespace nimbora::test
