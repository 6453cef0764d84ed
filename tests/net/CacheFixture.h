#pragma once
// A feed server plus a private temporary folder, with helpers to plant and inspect cache
// files.

#include "forecast/DateTime.h"
#include "tests/net/NetTest.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

namespace nimbora {

// The feed the server answers, and a cache file's bytes from an earlier run.
inline const std::string kFeed = SampleFeed();
inline const std::string kOldFeed = "<?xml version=\"1.0\"?><old/>";

class CacheTest : public NetTest {
protected:
    static void WriteFile(const std::string& path, const std::string& bytes) {
        ASSERT_TRUE(test::WriteFile(path, bytes)) << path;
    }
    static std::string ReadFile(const std::string& path) { return test::ReadFile(path); }
    static void SetModifiedTime(const std::string& path, std::time_t t) {
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    static std::time_t ModifiedTime(const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mtim.tv_sec;
    }
    // 2001-02-03 04:05:07 local time: an odd second, so the load time shows the rounding.
    static std::time_t OldTime() {
        std::tm local{};
        local.tm_year = 101;
        local.tm_mon = 1;
        local.tm_mday = 3;
        local.tm_hour = 4;
        local.tm_min = 5;
        local.tm_sec = 7;
        local.tm_isdst = -1;
        return std::mktime(&local);
    }
    static TDateTime OldLoadTime() { return EncodeDateTime(2001, 2, 3, 4, 5, 6); }

    // A cache file from an earlier run.
    std::string PlantOldFeed(const std::string& name, const std::string& bytes) {
        const std::string path = temp.File(name);
        WriteFile(path, bytes);
        SetModifiedTime(path, OldTime());
        return path;
    }

    test::TempFolder temp;
};

} // namespace nimbora
