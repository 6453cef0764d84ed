// The store functions a plug-in calls. A caller's TCfgHandle holds in Data[0] the number of
// its open store in a table here. A handle that names no open store (never opened, closed
// already, a stale copy, garbage) acts as an empty store that is never saved.
// Each open loads the file, so a read sees the last write. A write (OpenCFGw ... CloseCFGw)
// replaces the file once, at CloseCFGw, in the store it was opened on; CloseCFGr, or opening
// the handle again, drops whatever was set. A write holds the store's lock (StoreLock.h)
// from OpenCFGw to its end, so that what the plug-in saves is never lost to, nor undoes, a
// change another writer made meanwhile. A save that fails (a full disk, a lock another
// program holds too long) is reported on the standard error and in the system log: the
// plug-in tests no store call.

#include "host/st_api.h"
#include "shell/starter/StoreRegistry.h"
#include "shell/store/StoreLock.h"
#include "shell/store/StoreSession.h"
#include "shell/store/ValueText.h"
#include "shell/veskelex/PluginLog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace nimbora::shell {
namespace {

struct OpenStore {
    std::string Path; // empty for a handle the registry did not know: nothing is saved
    StoreSession Session;
    std::unique_ptr<StoreLock> Lock; // a write's, held until the open store goes
};

struct OpenStores {
    std::mutex Lock;
    std::map<std::uintptr_t, std::unique_ptr<OpenStore>> ByNumber;
    std::uintptr_t Next = 1;
};

OpenStores& TheOpenStores() {
    static OpenStores stores;
    return stores;
}

std::uintptr_t NumberIn(const TCfgHandle* handle) {
    return reinterpret_cast<std::uintptr_t>(handle->Data[0]);
}

// Call with the lock held.
OpenStore* Find(OpenStores& stores, const TCfgHandle* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    const auto found = stores.ByNumber.find(NumberIn(handle));
    return found == stores.ByNumber.end() ? nullptr : found->second.get();
}

// Call with the lock held. Takes the handle's open store out of the table and clears it.
std::unique_ptr<OpenStore> TakeOut(OpenStores& stores, TCfgHandle* handle) {
    std::unique_ptr<OpenStore> store;
    if (handle == nullptr) {
        return store;
    }
    const auto found = stores.ByNumber.find(NumberIn(handle));
    if (found != stores.ByNumber.end()) {
        store = std::move(found->second);
        stores.ByNumber.erase(found);
    }
    std::fill(std::begin(handle->Data), std::end(handle->Data), nullptr);
    return store;
}

void Open(TConfigStore store, TCfgHandle* handle, bool write) {
    if (handle == nullptr) {
        return;
    }
    OpenStores& stores = TheOpenStores();
    {
        // An open left unclosed ends here, unsaved, and lets go of its lock before this one
        // takes it.
        std::unique_ptr<OpenStore> left;
        const std::lock_guard guard(stores.Lock);
        left = TakeOut(stores, handle);
    }
    std::string path = RegisteredStorePath(store);
    std::unique_ptr<StoreLock> lock;
    if (write && !path.empty()) {
        lock = std::make_unique<StoreLock>(path);
    }
    LoadedStore loaded = path.empty() ? LoadStoreBytes("") : LoadStoreFile(path);
    const std::lock_guard guard(stores.Lock);
    TakeOut(stores, handle); // another thread's open on the same handle meanwhile
    while (stores.Next == 0 || stores.ByNumber.contains(stores.Next)) {
        ++stores.Next;
    }
    const std::uintptr_t number = stores.Next++;
    stores.ByNumber.emplace(
        number, std::make_unique<OpenStore>(
                    OpenStore{std::move(path), StoreSession(std::move(loaded)), std::move(lock)}));
    handle->Data[0] = reinterpret_cast<void*>(number);
}

// Replaces the file with what the write set, under the write's lock; says on the standard
// error when that cannot be done.
void Save(const OpenStore& store) {
    if (store.Path.empty()) {
        return;
    }
    std::string error;
    // A store opened for reading and closed as a write is locked for its save alone.
    std::unique_ptr<StoreLock> late;
    const StoreLock* lock = store.Lock.get();
    if (lock == nullptr) {
        late = std::make_unique<StoreLock>(store.Path);
        lock = late.get();
    }
    if (!lock->Held()) {
        error = "cannot lock it: " + lock->Problem();
    } else if (const base::Result<void> saved = SaveStoreFile(store.Path, store.Session.Store());
               saved) {
        return;
    } else {
        error = saved.Error();
    }
    const std::string message =
        "cannot save the store " + store.Path + ": " + error + "; the plug-in's change is lost";
    std::fprintf(stderr, "veskel: %s\n", message.c_str());
    LogToSystem(LogPriority::Error, message); // a desktop run's standard error reaches nobody
}

std::optional<std::string> Value(const char* key, const TCfgHandle* handle) {
    OpenStores& stores = TheOpenStores();
    const std::lock_guard guard(stores.Lock);
    const OpenStore* store = Find(stores, handle);
    return store == nullptr ? std::nullopt : store->Session.Value(key);
}

void SetValue(const char* key, const std::string& text, TCfgHandle* handle) {
    OpenStores& stores = TheOpenStores();
    const std::lock_guard guard(stores.Lock);
    if (OpenStore* store = Find(stores, handle)) {
        store->Session.SetValue(key, text);
    }
}

} // namespace
} // namespace nimbora::shell

using namespace nimbora::shell;

extern "C" {

VESKEL_EXPORT void VESKEL_STDCALL OpenCFGr(TConfigStore store, TCfgHandle* handle) {
    Open(store, handle, false);
}

VESKEL_EXPORT void VESKEL_STDCALL OpenCFGw(TConfigStore store, TCfgHandle* handle) {
    Open(store, handle, true);
}

VESKEL_EXPORT void VESKEL_STDCALL FindSection(const char* section, std::int32_t mode,
                                              TCfgHandle* handle) {
    OpenStores& stores = TheOpenStores();
    const std::lock_guard guard(stores.Lock);
    if (OpenStore* store = Find(stores, handle)) {
        store->Session.FindSection(section, mode == kSectionWrite);
    }
}

VESKEL_EXPORT std::int32_t VESKEL_STDCALL GetCFGInt(const char* key, std::int32_t defaultValue,
                                                    TCfgHandle* handle) {
    const std::optional<std::string> text = Value(key, handle);
    const std::optional<std::int32_t> value = text ? ParseInt(*text) : std::nullopt;
    return value.value_or(defaultValue);
}

VESKEL_EXPORT void VESKEL_STDCALL GetCFGString(const char* key, const char* defaultValue,
                                               char* buffer, std::int32_t length,
                                               TCfgHandle* handle) {
    if (buffer == nullptr || length <= 0) {
        return;
    }
    const std::optional<std::string> text = Value(key, handle);
    // Taken as a copy first: the default may lie in the caller's buffer.
    const std::string bytes =
        text ? DecodeText(*text) : std::string(defaultValue == nullptr ? "" : defaultValue);
    const std::size_t count = std::min(bytes.size(), static_cast<std::size_t>(length) - 1);
    std::memcpy(buffer, bytes.data(), count);
    buffer[count] = '\0';
}

VESKEL_EXPORT void VESKEL_STDCALL GetCFGPoint(const char* key, POINT* point, TCfgHandle* handle) {
    if (point == nullptr) {
        return;
    }
    const std::optional<std::string> text = Value(key, handle);
    if (const std::optional<PointValue> value = text ? ParsePoint(*text) : std::nullopt) {
        point->x = value->X;
        point->y = value->Y;
    }
}

VESKEL_EXPORT void VESKEL_STDCALL GetCFGRect(const char* key, RECT* rect, TCfgHandle* handle) {
    if (rect == nullptr) {
        return;
    }
    const std::optional<std::string> text = Value(key, handle);
    if (const std::optional<RectValue> value = text ? ParseRect(*text) : std::nullopt) {
        rect->left = value->Left;
        rect->top = value->Top;
        rect->right = value->Right;
        rect->bottom = value->Bottom;
    }
}

VESKEL_EXPORT void VESKEL_STDCALL GetCFGFontEx(const char* key, TCfgFont* font,
                                               TCfgHandle* handle) {
    if (font == nullptr) {
        return;
    }
    const std::optional<std::string> text = Value(key, handle);
    const FontValue value = (text ? ParseFont(*text) : std::nullopt).value_or(DefaultFont());
    std::memset(font->FaceName, 0, sizeof font->FaceName);
    std::memcpy(font->FaceName, value.Face.data(),
                std::min(value.Face.size(), sizeof font->FaceName - 1));
    font->PointSize = value.PointSize;
    font->Style = value.Style;
    font->CharSet = value.CharSet;
    font->Color = value.Color;
    font->Effect = value.Effect;
    font->EffectColor = value.EffectColor;
    font->Reserved1 = 0;
    std::memset(font->Reserved2, 0, sizeof font->Reserved2);
}

VESKEL_EXPORT void VESKEL_STDCALL SetCFGInt(const char* key, std::int32_t value,
                                            TCfgHandle* handle) {
    SetValue(key, std::to_string(value), handle);
}

VESKEL_EXPORT void VESKEL_STDCALL SetCFGString(const char* key, const char* value,
                                               TCfgHandle* handle) {
    if (value != nullptr) {
        SetValue(key, EncodeText(value), handle);
    }
}

VESKEL_EXPORT void VESKEL_STDCALL CloseCFGr(TCfgHandle* handle) {
    OpenStores& stores = TheOpenStores();
    const std::lock_guard guard(stores.Lock);
    TakeOut(stores, handle);
}

VESKEL_EXPORT void VESKEL_STDCALL CloseCFGw(TConfigStore /*store*/, std::int32_t /*reserved*/,
                                            TCfgHandle* handle) {
    std::unique_ptr<OpenStore> store;
    {
        OpenStores& stores = TheOpenStores();
        const std::lock_guard guard(stores.Lock);
        store = TakeOut(stores, handle);
    }
    if (store != nullptr) {
        Save(*store);
    }
}

} // extern "C"
