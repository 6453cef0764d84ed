#pragma once
// The host part of a feed address.
//
// Threads: any thread; no shared state.

#include <string>

namespace nimbora {

// Drops the first "http://" (case-sensitive, wherever it stands) and takes the text in front
// of the first "/"; when that is empty, the whole remaining text.
std::string GetServerName(const std::string& url);

} // namespace nimbora
