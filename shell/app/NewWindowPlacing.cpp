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

namespace nimbora {
namespace {

// The size of a window whose picture cannot be read: small, yet kept clear of the others.
constexpr WindowSize kUnknownSize{64, 64};

struct WindowKeys {
    std::string shown;
    std::string x;
    std::string y;
};

struct Layout {
    std::vector<WindowKeys> windows;
    std::string pictureKey;
};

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
    layout.pictureKey = picture ? picture.get() : "";
    std::istringstream entries(keys.get());
    std::string entry;
    while (std::getline(entries, entry, ';')) {
        std::istringstream words(entry);
        WindowKeys window;
        if (words >> window.shown >> window.x >> window.y) {
            layout.windows.push_back(window);
        }
    }
    return layout;
}

std::optional<std::int32_t> IntIn(const LoadedStore& store, const std::string& section,
                                  const std::string& key) {
    GCharPtr raw(g_key_file_get_value(store.keys.get(), section.c_str(), key.c_str(), nullptr));
    return raw ? ParseInt(raw.get()) : std::nullopt;
}

WindowSize PictureSize(const LoadedStore& store, const std::string& section,
                       const std::string& key) {
    if (key.empty()) {
        return kUnknownSize;
    }
    GCharPtr raw(g_key_file_get_value(store.keys.get(), section.c_str(), key.c_str(), nullptr));
    if (!raw) {
        return kUnknownSize;
    }
    const SurfacePtr picture = LoadPng(DecodeText(raw.get()).c_str());
    if (!picture) {
        return kUnknownSize;
    }
    return {cairo_image_surface_get_width(picture.get()),
            cairo_image_surface_get_height(picture.get())};
}

struct Plan {
    std::vector<RECT> taken;
    std::vector<std::size_t> unplaced; // indexes into the layout's windows
    std::vector<WindowSize> sizes;
};

Plan PlanOf(const Layout& layout, const LoadedStore& store, const std::string& section) {
    Plan plan;
    const WindowSize size = PictureSize(store, section, layout.pictureKey);
    for (std::size_t i = 0; i < layout.windows.size(); ++i) {
        const WindowKeys& keys = layout.windows[i];
        const std::optional<std::int32_t> shown = IntIn(store, section, keys.shown);
        if (!shown || *shown <= 0) {
            continue;
        }
        const std::optional<std::int32_t> x = IntIn(store, section, keys.x);
        const std::optional<std::int32_t> y = IntIn(store, section, keys.y);
        if (x && y) {
            plan.taken.push_back(RECT{*x, *y, static_cast<LONG>(std::int64_t{*x} + size.width),
                                      static_cast<LONG>(std::int64_t{*y} + size.height)});
        } else {
            plan.unplaced.push_back(i);
            plan.sizes.push_back(size);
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
    if (!layout || layout->windows.empty()) {
        return;
    }
    std::string error;
    const std::optional<SettingsModel> model = SettingsModel::Build(info, error);
    if (!model) {
        return;
    }
    const std::string& section = model->Section();
    // A look without the lock first: most starts place nothing and ask the desktop nothing.
    {
        const LoadedStore store = LoadStoreFile(storePath);
        if (store.state == StoreFileState::Unreadable ||
            store.state == StoreFileState::NotAKeyFile ||
            PlanOf(*layout, store, section).unplaced.empty()) {
            return;
        }
    }
    const std::optional<DesktopArea> desktop = backend.FreeArea();
    if (!desktop) {
        return;
    }
    const RECT area = AreaForNewWindows(*desktop);

    const StoreLock lock(storePath);
    if (!lock.Held()) {
        err << "veskel: cannot lock the store " << storePath << ": " << lock.Problem()
            << "; new windows are not placed\n";
        return;
    }
    LoadedStore store = LoadStoreFile(storePath);
    if (store.state != StoreFileState::Parsed) {
        return;
    }
    const Plan plan = PlanOf(*layout, store, section);
    if (plan.unplaced.empty()) {
        return;
    }
    const std::vector<POINT> places = PlaceNewWindows(area, plan.taken, plan.sizes);
    for (std::size_t i = 0; i < plan.unplaced.size(); ++i) {
        const WindowKeys& keys = layout->windows[plan.unplaced[i]];
        g_key_file_set_value(store.keys.get(), section.c_str(), keys.x.c_str(),
                             std::to_string(places[i].x).c_str());
        g_key_file_set_value(store.keys.get(), section.c_str(), keys.y.c_str(),
                             std::to_string(places[i].y).c_str());
    }
    if (!SaveStoreFile(storePath, store, error)) {
        err << "veskel: cannot write the store " << storePath << " (" << error
            << "); new windows are not placed\n";
    }
}

} // namespace nimbora
