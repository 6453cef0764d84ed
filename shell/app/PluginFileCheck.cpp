/*
 * Compares the size of a plug-in file with what its ELF headers claim. The furthest byte that the
 * program headers, segments, section headers or sections reach is gathered in one running maximum,
 * which must not pass the end of the file. Each header table is itself measured before it is read,
 * so a shortened file is reported as such and not as a failed read.
 */
#include "shell/app/PluginFileCheck.h"

#include "shell/store/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <elf.h>
#include <link.h>
#include <unistd.h>
#include <vector>

namespace nimbora::shell {
namespace {

// Far above any plug-in, sanitizer builds included.
constexpr std::size_t kMaxPluginBytes = 512 * 1024 * 1024;

// Reads exactly `size` bytes or fails. pread may deliver less than asked, so the loop goes on from
// where it stopped; a signal leads to another try, and the end of the file before the last byte is
// a failure.
bool ReadAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

} // namespace

std::string CheckPluginFile(const std::string& file) {
    const RegularFile opened = RegularFile::Open(file, kMaxPluginBytes, true);
    if (!opened.Ok()) {
        return "the file " + opened.Problem();
    }
    const int fd = opened.Fd();
    const auto size = static_cast<std::uint64_t>(opened.size());
    ElfW(Ehdr) header{};
    if (!ReadAt(fd, &header, sizeof header, 0) ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        return "not an ELF file";
    }
    // The file must match this process's pointer size. The entry size must match as well, because
    // the table is read straight into an array of Phdr.
    if (header.e_ident[EI_CLASS] != (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) ||
        header.e_phentsize != sizeof(ElfW(Phdr))) {
        return "an ELF file for another kind of machine";
    }
    // Every byte the headers declare: the program headers and the segments the loader maps,
    // the section headers and the sections that tools (debuggers, sanitizers) read.
    std::uint64_t declared = 0;
    // Keeps the largest end seen: offset 4096 with length 512 raises `declared` to 4608, and a
    // later range that ends lower changes nothing.
    const auto extent = [&](std::uint64_t offset, std::uint64_t length) {
        // Sums that wrap count as reaching past any file.
        declared = std::max(declared, offset + length < offset ? UINT64_MAX : offset + length);
    };
    // In a 64-bit file an entry takes 56 bytes, so 10 entries at offset 64 end at byte 624.
    extent(header.e_phoff, std::uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)));
    if (header.e_phoff == 0 || declared > size) {
        return "cut short: its headers declare " + std::to_string(declared) +
               " bytes, the file has " + std::to_string(size);
    }
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
        return "its program headers cannot be read";
    }
    for (const ElfW(Phdr) & segment : segments) {
        // The size in the file counts, not the size in memory: zero-filled data such as .bss takes
        // up no bytes in the file.
        extent(segment.p_offset, segment.p_filesz);
    }
    // Section headers are optional for loading, so a file without them is judged by its segments
    // alone.
    if (header.e_shoff != 0 && header.e_shentsize == sizeof(ElfW(Shdr))) {
        extent(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(ElfW(Shdr)));
        // When the table itself lies past the end it is not read, and the final comparison reports
        // the file as cut short.
        if (declared <= size) {
            std::vector<ElfW(Shdr)> sections(header.e_shnum);
            if (!ReadAt(fd, sections.data(), sections.size() * sizeof(ElfW(Shdr)),
                        header.e_shoff)) {
                return "its section headers cannot be read";
            }
            for (const ElfW(Shdr) & section : sections) {
                // A NOBITS section states a size but occupies no bytes in the file; counting it
                // would reject complete files.
                if (section.sh_type != SHT_NOBITS) {
                    extent(section.sh_offset, section.sh_size);
                }
            }
        }
    }
    if (declared > size) {
        return "cut short: its headers declare " + std::to_string(declared) +
               " bytes, the file has " + std::to_string(size);
    }
    return {};
}

} // namespace nimbora::shell
