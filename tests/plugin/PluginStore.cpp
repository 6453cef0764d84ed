/*
 * Builds key and value pairs for towns, positions and a skin, writes them as a key file and reads
 * single values back. The builders touch no file, so their lists can be joined before WriteStore.
 * StoredValue loads the file anew on each call and so sees what another process saved.
 */
#include "tests/plugin/PluginStore.h"

#include <fstream>
#include <glib.h>
#include <stdexcept>

namespace nimbora::test {
namespace {

std::string Slotted(const char* base, int slot) {
    return slot == 1 ? base : base + std::to_string(slot);
}

} // namespace

StoreLines TownLines(const std::array<int, 5>& ids) {
    StoreLines lines;
    for (int slot = 1; slot <= 5; ++slot) {
        // Later slots keep their own number: {7, 0, 9, 0, 0} gives tounid=7 and tounid3=9.
        if (ids[slot - 1] != 0) {
            lines.emplace_back(Slotted("tounid", slot), std::to_string(ids[slot - 1]));
        }
    }
    return lines;
}

StoreLines PositionLines(const std::array<std::pair<int, int>, 5>& positions) {
    StoreLines lines;
    for (int slot = 1; slot <= 5; ++slot) {
        lines.emplace_back(Slotted("X", slot), std::to_string(positions[slot - 1].first));
        lines.emplace_back(Slotted("Y", slot), std::to_string(positions[slot - 1].second));
    }
    return lines;
}

StoreLines SkinLines(const Skin& skin) {
    StoreLines lines = {{"BackPic", skin.BackPic}, {"IconFolder", skin.IconFolder}};
    if (!skin.HintBack.empty()) {
        lines.emplace_back("HintBAck", skin.HintBack);
    }
    return lines;
}

void WriteStore(const std::string& path, const StoreLines& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[Nimbora]\n";
    for (const auto& [key, value] : lines) {
        // Values go out unescaped: a line break in one would start a new line.
        out << key << "=" << value << "\n";
    }
    // Written in full: marked as seeded, so that the defaults beside the plug-in add nothing.
    out << "[Veskel]\nSeeded=true\n";
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

std::optional<std::string> StoredValue(const std::string& path, const std::string& key) {
    GKeyFile* file = g_key_file_new();
    std::optional<std::string> value;
    if (g_key_file_load_from_file(file, path.c_str(), G_KEY_FILE_NONE, nullptr)) {
        // Raw text, escapes undecoded, in a copy we must free; an absent key gives null and so no
        // value.
        if (gchar* text = g_key_file_get_value(file, "Nimbora", key.c_str(), nullptr)) {
            value = text;
            g_free(text);
        }
    }
    g_key_file_free(file);
    return value;
}

} // namespace nimbora::test
