// The check that a plug-in file's headers stay within the file, before the loader maps it,
// on files of any content: it answers for every file, without reading past what it declares
// or holding more memory than its header tables (the sanitizers watch). A file that passes
// is never handed to the loader here: its code would run.

#include "shell/app/PluginFileCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/nimbora-elf-fuzz-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::abort();
    }
    path = std::string(folder) + "/plugin.so";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const std::string fault = nimbora::shell::CheckPluginFile(path);
    // Anything shorter than an ELF header cannot pass.
    if (size < 64 && fault.empty()) {
        std::abort();
    }
    ::unlink(path.c_str());
    return 0;
}
