#include "tests/shell/starter/StoreFixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <vector>

namespace nimbora::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

unsigned FileMode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

StoreTest::StoreTest() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/nimbora-store-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "no temporary folder";
        return;
    }
    folder_ = name.data();
    path_ = folder_ + "/plugin.ini";
    store_ = StarterOpenStore(path_.c_str());
}

StoreTest::~StoreTest() {
    StarterCloseStore(store_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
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
    std::vector<char> buffer(static_cast<std::size_t>(length));
    TCfgHandle handle{};
    OpenCFGr(store_, &handle);
    FindSection(section, kSectionRead, &handle);
    GetCFGString(key, defaultValue, buffer.data(), length, &handle);
    CloseCFGr(&handle);
    return std::string(buffer.data());
}

} // namespace nimbora::test
