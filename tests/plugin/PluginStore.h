#pragma once
// The plug-in's store as a test writes and reads it: the key file the shell keeps for it,
// with every setting in the plug-in's section.

#include "tests/plugin/SkinFolder.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nimbora::test {

using StoreLines = std::vector<std::pair<std::string, std::string>>;

// tounid ... tounid5 from five ids, zeros left out.
StoreLines TownLines(const std::array<int, 5>& ids);
// X, Y ... X5, Y5.
StoreLines PositionLines(const std::array<std::pair<int, int>, 5>& positions);
// BackPic, IconFolder and, when the skin has one, HintBAck.
StoreLines SkinLines(const Skin& skin);

// Writes the section with these keys, in order, to path (replacing the file), marked as a
// store that has taken its defaults already.
void WriteStore(const std::string& path, const StoreLines& lines);
// The value of a key of the section, or nothing.
std::optional<std::string> StoredValue(const std::string& path, const std::string& key);

} // namespace nimbora::test
