/*
 * Reads and writes raw values in one section of a loaded key file, held in memory. FindSection
 * comes first: it sets section_, which Value and SetValue then use. Both check the key name again
 * on each call, so a bad name never reaches GLib. Nothing here touches the disk; the changed key
 * file is handed out through Store().
 */
#include "shell/store/StoreSession.h"

#include <cstring>

namespace nimbora::shell {
namespace {

bool HasControlByte(const char* name) {
    // The cast matters: with a signed char, bytes from 0x80 up would compare as below 0x20 and
    // UTF-8 names would be refused.
    for (const char* c = name; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

} // namespace

bool IsStorableSection(const char* name) {
    return name != nullptr && *name != '\0' && !HasControlByte(name) &&
           std::strpbrk(name, "[]") == nullptr;
}

bool IsStorableKey(const char* name) {
    if (name == nullptr || *name == '\0' || HasControlByte(name) ||
        std::strpbrk(name, "[]=") != nullptr || *name == '#') {
        return false;
    }
    const std::size_t length = std::strlen(name);
    // The empty name was refused above, so length - 1 cannot wrap.
    return name[0] != ' ' && name[length - 1] != ' ';
}

void StoreSession::FindSection(const char* name, bool create) {
    // Cleared first, so that a refused name does not leave the earlier section selected.
    section_.reset();
    if (!IsStorableSection(name)) {
        return;
    }
    section_ = name;
    GKeyFile* keys = store_.Keys.get();
    if (create && !g_key_file_has_group(keys, name)) {
        // A key file has no call that adds an empty group; a key added and removed leaves one.
        g_key_file_set_value(keys, name, "placeholder", "");
        g_key_file_remove_key(keys, name, "placeholder", nullptr);
    }
}

std::optional<std::string> StoreSession::Value(const char* key) const {
    if (!section_ || !IsStorableKey(key)) {
        return std::nullopt;
    }
    // GLib hands over a copy, or null when the group or key is absent; the copy is freed once text
    // holds it.
    gchar* value = g_key_file_get_value(store_.Keys.get(), section_->c_str(), key, nullptr);
    if (value == nullptr) {
        return std::nullopt;
    }
    std::string text(value);
    g_free(value);
    return text;
}

void StoreSession::SetValue(const char* key, const std::string& text) {
    if (section_ && IsStorableKey(key)) {
        g_key_file_set_value(store_.Keys.get(), section_->c_str(), key, text.c_str());
    }
}

} // namespace nimbora::shell
