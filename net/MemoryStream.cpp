/*
 * Overwrites or extends a byte buffer at a movable position.
 */
#include "net/MemoryStream.h"

namespace nimbora {

void TMemoryStream::Write(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    const std::size_t end = position_ + bytes.size();
    // Without this, replace would throw for a position behind the end.
    if (end > bytes_.size()) {
        bytes_.resize(end);
    }
    bytes_.replace(position_, bytes.size(), bytes);
    position_ = end;
}

void TMemoryStream::Clear() {
    bytes_.clear();
    position_ = 0;
}

} // namespace nimbora
