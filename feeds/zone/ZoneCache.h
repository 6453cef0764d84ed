#pragma once
// The zones of the time-zone database opened so far, kept: reading a zone file costs far
// more than a feed's whole build, so each zone is read once and shared by every clock that
// names it. Bounded (the least recently asked zone goes first); names the database lacks
// are remembered too, so a stream of unknown names reads no more files. Any thread.

#include <cstddef>
#include <memory>
#include <string>

typedef struct _GTimeZone GTimeZone;

namespace nimbora::feeds {

// A zone held open; immutable, so any thread may read it while others hold it too.
class OpenZone {
public:
    explicit OpenZone(GTimeZone* handle) : handle_(handle) {}
    ~OpenZone();
    OpenZone(const OpenZone&) = delete;
    OpenZone& operator=(const OpenZone&) = delete;

    GTimeZone* Handle() const { return handle_; }

private:
    GTimeZone* handle_;
};

// How many names (known or not) the cache holds at most.
inline constexpr std::size_t kZoneCacheSize = 256;

// The zone of a plain zone name, or null when the database lacks it. The caller checks the
// name's form first: this opens whatever GLib takes as an identifier.
std::shared_ptr<const OpenZone> ZoneNamed(const std::string& name);

// How many names the cache holds now, for tests of its bound.
std::size_t ZonesHeld();

} // namespace nimbora::feeds
