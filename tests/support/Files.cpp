/*
 * Moves whole files in binary mode; an unreadable file looks the same as an empty one.
 */
#include "tests/support/Files.h"

#include <fstream>
#include <iterator>

namespace nimbora::test {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the check, so a failure to flush shows in the result.
    out.close();
    return static_cast<bool>(out);
}

} // namespace nimbora::test
