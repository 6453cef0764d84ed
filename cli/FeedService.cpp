#include "cli/FeedService.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace nimbora {

std::string InstalledServiceProxy() {
    std::error_code error;
    // The program's own file, links resolved: the folder the install put it in.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return "";
    }
    const std::filesystem::path service = self.parent_path() / "nimbora-feeds";
    if (!std::filesystem::is_regular_file(service, error) || ::access(service.c_str(), X_OK) != 0) {
        return "";
    }
    const char* address = std::getenv("NIMBORA_FEEDS_ADDRESS");
    return address != nullptr && *address != '\0' ? address : NIMBORA_FEEDS_ADDRESS;
}

} // namespace nimbora
