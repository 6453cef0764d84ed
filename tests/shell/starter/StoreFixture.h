#pragma once
// A private folder per test with one registered store in it, and helpers to read and write
// the store's file directly and through the store functions.

#include "host/st_api.h"
#include "shell/starter/StoreRegistry.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbora::test {

// The section the tests keep their values in.
constexpr const char* kSection = "Nimbora";

bool FileExists(const std::string& path);
unsigned FileMode(const std::string& path); // permission bits

class StoreTest : public ::testing::Test {
protected:
    StoreTest();
    ~StoreTest() override;

    const std::string& Folder() const { return folder_.Path(); }
    const std::string& Path() const { return path_; }
    TConfigStore Store() const { return store_; }

    // One write: OpenCFGw, FindSection(section, 1), the sets, CloseCFGw.
    void WriteInts(const char* section, std::initializer_list<std::pair<const char*, int>> values);
    void WriteStrings(const char* section,
                      std::initializer_list<std::pair<const char*, std::string>> values);

    // One read each: OpenCFGr, FindSection(section, 0), the get, CloseCFGr.
    int ReadInt(const char* section, const char* key, int defaultValue);
    std::string ReadString(const char* section, const char* key, const char* defaultValue,
                           int length = 4096);

private:
    TempFolder folder_{TempFolder::Temp::Leave};
    std::string path_;
    TConfigStore store_ = 0;
};

} // namespace nimbora::test
