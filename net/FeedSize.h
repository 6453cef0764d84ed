#pragma once
// The largest feed the plug-in takes, one bound for every step a feed passes: the download
// (a declared length or the bytes delivered), the whole-feed check and the cache file's
// reader. Real feeds are a few kilobytes; a megabyte leaves room for a verbose service while
// five towns at once stay within a few megabytes of memory, whatever a server sends.

#include <cstddef>

namespace nimbora {

constexpr std::size_t kMaxFeedBytes = 1024 * 1024;

} // namespace nimbora
