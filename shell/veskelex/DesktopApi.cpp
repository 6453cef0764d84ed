// Message boxes, opening addresses and time of host/SystemServices.h.

#include "host/SystemServices.h"
#include "shell/veskelex/WindowSystem.h"

#include <algorithm>
#include <cstring>
#include <glib.h>
#include <string>

using nimbora::shell::WindowSystem;

namespace {

constexpr std::size_t kMaxBoxText = 64 * 1024;
constexpr std::size_t kMaxUrl = 8 * 1024;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kNoAssociation = 31;
constexpr std::intptr_t kOpened = 42;

std::string Bounded(const char* text, std::size_t limit) {
    return text ? std::string(text, strnlen(text, limit)) : std::string();
}

// The characters an address may hold (RFC 3986); anything else must come percent-encoded.
bool IsUriCharacter(char c) {
    return g_ascii_isalnum(c) ||
           (c != '\0' && std::strchr("-._~:/?#[]@!$&'()*+,;=%", c) != nullptr);
}

// Only web addresses are opened: a checked http or https address goes to the desktop's
// default handler as an address, so no text can become a command or a program to run.
bool IsWebAddress(const std::string& url) {
    if (url.size() > kMaxUrl || !std::all_of(url.begin(), url.end(), IsUriCharacter) ||
        !g_uri_is_valid(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
        return false;
    }
    const char* scheme = g_uri_peek_scheme(url.c_str()); // lower case, owned by GLib
    return scheme && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0);
}

HINSTANCE Result(std::intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

} // namespace

extern "C" {

VESKEL_EXPORT int VESKEL_STDCALL MessageBoxA(HWND owner, const char* text, const char* caption,
                                             UINT type) {
    return WindowSystem::StartedOrStandIn().DisplayBackend().MessageBox(
        owner, Bounded(text, kMaxBoxText), caption ? Bounded(caption, kMaxBoxText) : "Error", type);
}

VESKEL_EXPORT HINSTANCE VESKEL_STDCALL ShellExecuteA(HWND, const char* verb, const char* file,
                                                     const char*, const char*, int) {
    if (verb && g_ascii_strcasecmp(verb, "open") != 0) {
        return Result(kNoAssociation);
    }
    if (!file || !*file) {
        return Result(kFileNotFound);
    }
    const std::string url = Bounded(file, kMaxUrl + 1);
    if (!IsWebAddress(url)) {
        return Result(kNoAssociation);
    }
    return Result(WindowSystem::StartedOrStandIn().DisplayBackend().OpenUrl(url) ? kOpened
                                                                                 : kNoAssociation);
}

VESKEL_EXPORT void VESKEL_STDCALL GetSystemTime(SYSTEMTIME* time) {
    if (time) {
        *time = nimbora::shell::SystemTimeFromUtc(
            WindowSystem::StartedOrStandIn().ShellClock().UtcMilliseconds());
    }
}

VESKEL_EXPORT DWORD VESKEL_STDCALL GetTickCount() {
    return static_cast<DWORD>(WindowSystem::StartedOrStandIn().ShellClock().Now());
}

} // extern "C"
