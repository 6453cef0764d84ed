#pragma once
// Whole files as the tests read and write them: bytes in, bytes out, no text conversion.
//
// Threads: any thread.

#include <string>

namespace nimbora::test {

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates or replaces the file with exactly `bytes`; false when it cannot.
bool WriteFile(const std::string& path, const std::string& bytes);

} // namespace nimbora::test
