#pragma once
// A private folder for one test, by default with the environment variable temp (the plug-in's
// cache folder) pointing at it.
//
// Threads: made and ended on one thread, while no other thread reads the environment.

#include "tests/support/ScopedEnv.h"

#include <memory>
#include <string>

namespace nimbora::test {

class TempFolder {
public:
    enum class Temp { PointHere, Leave };
    // Creates the folder under the system's temporary folder; sets temp unless told to leave
    // it.
    explicit TempFolder(Temp temp = Temp::PointHere);
    // Restores temp and removes the folder with everything in it.
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::unique_ptr<ScopedEnv> temp_;
};

} // namespace nimbora::test
