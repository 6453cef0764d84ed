#pragma once
// The one way the shell opens a file that it reads (a store, a defaults file, a script, a
// plug-in): the open never blocks (a FIFO or a device at the name is not waited on), only a
// regular file is taken, and its size is capped, so that a link to /dev/zero or an endless
// pipe cannot hang or fill the process.
//
// Threads: any thread; no shared state.

#include <cstddef>
#include <string>

namespace nimbora::shell {

enum class RegularFileState {
    Opened,       // a regular file within the cap
    Missing,      // nothing at the name
    SymbolicLink, // a link, where links are not followed
    NotRegular,   // a folder, FIFO, socket or device
    TooLarge,     // larger than the cap
    Unreadable,   // any other failure (permissions, I/O)
};

// An open descriptor of a regular file, or the reason there is none.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(RegularFile&& other) noexcept;
    RegularFile& operator=(RegularFile&& other) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens path read-only and non-blocking, then checks what fstat says of the open file.
    // With followLinks false a symbolic link at the name is refused.
    static RegularFile Open(const std::string& path, std::size_t maxBytes, bool followLinks);

    RegularFileState State() const { return state_; }
    bool Ok() const { return state_ == RegularFileState::Opened; }
    int Fd() const { return fd_; }
    std::size_t size() const { return size_; }
    // What is wrong, for a message after the file's name ("is not a regular file"); empty
    // when the file opened.
    const std::string& Problem() const { return problem_; }

    // Reads the whole file; false with Problem() set when a read fails or the file grew past
    // the cap meanwhile.
    bool ReadAll(std::string& bytes);

private:
    int fd_ = -1;
    std::size_t size_ = 0;
    std::size_t maxBytes_ = 0;
    RegularFileState state_ = RegularFileState::Missing;
    std::string problem_;
};

} // namespace nimbora::shell
