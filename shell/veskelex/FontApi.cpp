// The font service: CreateFontA and DeleteObject. Handles are checked against the set of
// live fonts, so a stale or foreign handle is refused rather than followed.

#include "host/SystemServices.h"
#include "shell/veskelex/Font.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace nimbora::shell {
namespace {

// Each key is the address of the font its value owns, so a handle is looked up without being
// followed, and erasing an entry frees the font. Mutex guards the map.
struct FontTable {
    std::mutex Mutex;
    std::unordered_map<const Font*, std::unique_ptr<Font>> Fonts;
};

FontTable& Fonts() {
    static FontTable* table = new FontTable; // outlives every static destructor
    return *table;
}

// Gives 1 to 1024 pixels: 0 becomes 16, -12 and 12 both become 12, and 5000 becomes 1024.
int PixelHeight(int height) {
    if (height == 0) {
        return kDefaultFontPixelHeight;
    }
    // Negative: the character height; positive: the cell height, drawn as the same size.
    const long long magnitude = std::llabs(static_cast<long long>(height));
    return static_cast<int>(std::min<long long>(magnitude, kMaxFontPixelHeight));
}

} // namespace

std::optional<Font> FontFromHandle(HFONT handle) {
    FontTable& table = Fonts();
    std::lock_guard lock(table.Mutex);
    const auto it = table.Fonts.find(reinterpret_cast<const Font*>(handle));
    if (it == table.Fonts.end()) {
        return std::nullopt;
    }
    // Copied while the lock is held, so that a DeleteObject on another thread cannot free the font
    // midway.
    return *it->second;
}

std::size_t LiveFontCount() {
    FontTable& table = Fonts();
    std::lock_guard lock(table.Mutex);
    return table.Fonts.size();
}

} // namespace nimbora::shell

using nimbora::shell::Font;

// The font is filled in before the lock is taken, so the table is held only for the insertion. A
// weight of 0 or less becomes 400, and only the low byte of charSet is kept.
extern "C" VESKEL_EXPORT HFONT VESKEL_STDCALL CreateFontA(int height, int, int, int, int weight,
                                                          DWORD italic, DWORD underline,
                                                          DWORD strikeOut, DWORD charSet, DWORD,
                                                          DWORD, DWORD, DWORD, const char* face) {
    auto font = std::make_unique<Font>();
    font->Face = face ? face : "";
    font->Height = height;
    font->PixelHeight = nimbora::shell::PixelHeight(height);
    font->Weight = weight <= 0 ? 400 : std::min(weight, 1000);
    font->Italic = italic != 0;
    font->Underline = underline != 0;
    font->StrikeOut = strikeOut != 0;
    font->CharSet = static_cast<int>(charSet & 0xFF);
    nimbora::shell::FontTable& table = nimbora::shell::Fonts();
    std::lock_guard lock(table.Mutex);
    // Read before the font moves into the table, because the returned handle needs the address
    // afterwards.
    Font* raw = font.get();
    table.Fonts.emplace(raw, std::move(font));
    return reinterpret_cast<HFONT>(raw);
}

// The lookup compares addresses only, so null or an address that is not in the table returns 0.
extern "C" VESKEL_EXPORT BOOL VESKEL_STDCALL DeleteObject(HGDIOBJ object) {
    nimbora::shell::FontTable& table = nimbora::shell::Fonts();
    std::lock_guard lock(table.Mutex);
    return table.Fonts.erase(static_cast<const Font*>(object)) ? 1 : 0;
}
