#pragma once
// A growable byte buffer with a position, the target of a download.
//
// Threads: not locked; a stream belongs to one thread at a time (each download has its own).

#include <cstddef>
#include <string>
#include <string_view>

namespace nimbora {

class TMemoryStream {
public:
    // Stores the bytes at the position (overwriting or extending) and moves the position
    // behind them.
    void Write(std::string_view bytes);

    const std::string& Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }
    std::size_t Position() const { return position_; }
    // A position behind the end is allowed; the next write fills the gap with zero bytes.
    void SetPosition(std::size_t position) { position_ = position; }
    void Clear();

private:
    std::string bytes_;
    std::size_t position_ = 0;
};

} // namespace nimbora
