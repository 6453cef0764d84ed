/*
 * Gives a test a uniquely named folder and takes it away again. The constructor creates it and, if
 * asked, points temp at it; the destructor undoes both in reverse order.
 */
#include "tests/support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace nimbora::test {

TempFolder::TempFolder(Temp temp) {
    std::string pattern = (std::filesystem::temp_directory_path() / "nimbora-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so path_ can be copied only afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
    if (temp == Temp::PointHere) {
        temp_ = std::make_unique<ScopedEnv>("temp", path_);
    }
}

TempFolder::~TempFolder() {
    temp_.reset();
    // A test may have taken permissions away; give them back so that everything goes.
    std::error_code error;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, error)) {
        // The walk enters a folder only on its next step, after the permissions are back.
        if (entry.is_directory(error)) {
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(path_, error);
}

} // namespace nimbora::test
