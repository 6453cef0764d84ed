#pragma once
// A private folder for one test, with the environment variable temp pointing at it.

#include <optional>
#include <string>

namespace nimbora::test {

class TempFolder {
public:
    TempFolder();  // creates the folder and sets temp
    ~TempFolder(); // restores temp and removes the folder with everything in it
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::optional<std::string> previousTemp_;
};

} // namespace nimbora::test
