/*
 * Fills in missing window positions in the plug-in's store. The defaults file tells which store
 * keys belong to a window; a plan made from the store then separates the windows that already
 * stand somewhere from those that need a place. The plan is made twice: once without the lock to
 * see whether there is work, and again under the lock from a fresh load, whose result is written
 * back. If a step before the save fails, the store is left as it was.
 */
#include "shell/app/NewWindowPlacing.h"

#include "shell/app/DefaultsFile.h"
#include "shell/settings/SettingsModel.h"
#include "shell/store/GlibText.h"
#include "shell/store/RegularFile.h"
#include "shell/store/StoreFile.h"
#include "shell/store/StoreLock.h"
#include "shell/store/ValueText.h"
#include "shell/veskelex/Picture.h"

#include <glib.h>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

namespace nimbora::shell {
namespace {

// The size of a window whose picture cannot be read: small, yet kept clear of the others.
constexpr WindowSize kUnknownSize{64, 64};

// Holds names of keys in the plug-in's store section, not their values.
struct WindowKeys {
    std::string Shown;
    std::string X;
    std::string Y;
};

struct Layout {
    std::vector<WindowKeys> Windows;
    std::string PictureKey;
};

// Gives nothing when the file cannot be read or parsed or has no Keys entry. An empty Keys value
// gives a layout without windows, which the caller treats the same way.
std::optional<Layout> ReadLayout(const std::string& defaultsPath) {
    RegularFile file = RegularFile::Open(defaultsPath, kMaxDefaultsBytes, true);
    std::string bytes;
    if (!file.Ok() || !file.ReadAll(bytes)) {
        return std::nullopt;
    }
    KeyFilePtr defaults(g_key_file_new());
    if (!g_key_file_load_from_data(defaults.get(), bytes.data(), bytes.size(), G_KEY_FILE_NONE,
                                   nullptr)) {
        return std::nullopt;
    }
    GCharPtr keys(g_key_file_get_value(defaults.get(), kWindowsGroup, "Keys", nullptr));
    if (!keys) {
        return std::nullopt;
    }
    Layout layout;
    GCharPtr picture(g_key_file_get_value(defaults.get(), kWindowsGroup, "Picture", nullptr));
    layout.PictureKey = picture ? picture.get() : "";
    std::istringstream entries(keys.get());
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::istringstream words(entry);
        WindowKeys window;
        // An entry with fewer than three words is dropped and words after the third are ignored:
        // "a X Y;b X2" yields one window.
        if (words >> window.Shown >> window.X >> window.Y) {
            layout.Windows.push_back(window);
        }
    }
    return layout;
}

// An absent key and a value that ParseInt rejects both come back as no number.
std::optional<std::int32_t> IntIn(const LoadedStore& store, const std::string& section,
                                  const std::string& key) {
    GCharPtr raw(g_key_file_get_value(store.Keys.get(), section.c_str(), key.c_str(), nullptr));
    return raw ? ParseInt(raw.get()) : std::nullopt;
}

// Falls back to kUnknownSize at each step that fails, so a missing or broken picture never stops
// the placing.
WindowSize PictureSize(const LoadedStore& store, const std::string& section,
                       const std::string& key) {
    if (key.empty()) {
        return kUnknownSize;
    }
    GCharPtr raw(g_key_file_get_value(store.Keys.get(), section.c_str(), key.c_str(), nullptr));
    if (!raw) {
        return kUnknownSize;
    }
    // g_key_file_get_value returns the text as it stands in the file, so it is decoded before it
    // serves as a path.
    const SurfacePtr picture = LoadPng(DecodeText(raw.get()).c_str());
    if (!picture) {
        return kUnknownSize;
    }
    return {cairo_image_surface_get_width(picture.get()),
            cairo_image_surface_get_height(picture.get())};
}

// Unplaced and Sizes run in parallel: Sizes[i] belongs to the window with index Unplaced[i]. They
// must be extended together.
struct Plan {
    std::vector<RECT> Taken;
    std::vector<std::size_t> Unplaced; // indexes into the layout's windows
    std::vector<WindowSize> Sizes;
};

Plan PlanOf(const Layout& layout, const LoadedStore& store, const std::string& section) {
    Plan plan;
    const WindowSize size = PictureSize(store, section, layout.PictureKey);
    for (std::size_t i = 0; i < layout.Windows.size(); ++i) {
        const WindowKeys& keys = layout.Windows[i];
        const std::optional<std::int32_t> shown = IntIn(store, section, keys.Shown);
        // A window counts as shown when its key is above 0; with the key missing, zero or negative
        // it neither gets a place nor blocks one.
        if (!shown || *shown <= 0) {
            continue;
        }
        const std::optional<std::int32_t> x = IntIn(store, section, keys.X);
        const std::optional<std::int32_t> y = IntIn(store, section, keys.Y);
        // Both coordinates are needed. A window with just one of them is planned as new, and both
        // of its keys are then written.
        if (x && y) {
            // Right and bottom are position plus size, so x 100 with width 64 ends at 164. The sum
            // is formed in 64 bits because adding near the 32-bit limit would be signed overflow,
            // which is undefined.
            plan.Taken.push_back(RECT{*x, *y, static_cast<LONG>(std::int64_t{*x} + size.Width),
                                      static_cast<LONG>(std::int64_t{*y} + size.Height)});
        } else {
            plan.Unplaced.push_back(i);
            plan.Sizes.push_back(size);
        }
    }
    return plan;
}

} // namespace

void PlaceNewWindowsInStore(const std::string& defaultsPath, const TPluginInfo* info,
                            const std::string& storePath, Backend& backend, std::ostream& err) {
    if (!info) {
        return;
    }
    const std::optional<Layout> layout = ReadLayout(defaultsPath);
    if (!layout || layout->Windows.empty()) {
        return;
    }
    // Built for the section name alone, under which the plug-in's values lie in the store.
    const base::Result<SettingsModel> model = SettingsModel::Build(info);
    if (!model) {
        return;
    }
    const std::string& section = model.Value().Section();
    // A look without the lock first: most starts place nothing and ask the desktop nothing.
    {
        const LoadedStore store = LoadStoreFile(storePath);
        if (store.State == StoreFileState::Unreadable ||
            store.State == StoreFileState::NotAKeyFile ||
            PlanOf(*layout, store, section).Unplaced.empty()) {
            return;
        }
    }
    // Asked before the lock is taken, so the store is not held while the desktop answers.
    const std::optional<DesktopArea> desktop = backend.FreeArea();
    if (!desktop) {
        return;
    }
    const RECT area = AreaForNewWindows(*desktop);

    // Held from the load below until after the save, so that a change by another holder of the
    // lock cannot fall in between and be overwritten.
    const StoreLock lock(storePath);
    if (!lock.Held()) {
        err << "veskel: cannot lock the store " << storePath << ": " << lock.Problem()
            << "; new windows are not placed\n";
        return;
    }
    // The first look is out of date by now: someone may have changed the store before the lock was
    // taken, so it is loaded and planned again.
    LoadedStore store = LoadStoreFile(storePath);
    if (store.State != StoreFileState::Parsed) {
        return;
    }
    const Plan plan = PlanOf(*layout, store, section);
    if (plan.Unplaced.empty()) {
        return;
    }
    // The loop relies on one place for each entry of Sizes, in the same order.
    const std::vector<POINT> places = PlaceNewWindows(area, plan.Taken, plan.Sizes);
    for (std::size_t i = 0; i < plan.Unplaced.size(); ++i) {
        // Goes back from the plan to the layout: if Unplaced is {2}, places[0] belongs to
        // Windows[2].
        const WindowKeys& keys = layout->Windows[plan.Unplaced[i]];
        g_key_file_set_value(store.Keys.get(), section.c_str(), keys.X.c_str(),
                             std::to_string(places[i].x).c_str());
        g_key_file_set_value(store.Keys.get(), section.c_str(), keys.Y.c_str(),
                             std::to_string(places[i].y).c_str());
    }
    // Up to here the new positions exist in memory only; one save writes them for all windows
    // together.
    if (const base::Result<void> saved = SaveStoreFile(storePath, store); !saved) {
        err << "veskel: cannot write the store " << storePath << " (" << saved.Error()
            << "); new windows are not placed\n";
    }
}

} // namespace nimbora::shell
