#include "base/http/CurlLibrary.h"

#include <dlfcn.h>
#include <string>
#include <type_traits>

namespace nimbora::base {
namespace {

// The shared library of the libcurl headers we build with (the ABI's name, never a path).
constexpr const char* kCurlSoname = "libcurl.so.4";

struct Opened {
    CurlLibrary Calls{};
    bool Ok = false;
    std::string Error;
};

Opened Open() {
    Opened opened;
    // Local: its symbols stay out of the process's global scope, as a linked library's
    // would not matter to anyone else either.
    void* library = dlopen(kCurlSoname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        opened.Error =
            std::string("cannot load ") + kCurlSoname + (why ? ": " + std::string(why) : "");
        return opened;
    }
    CurlLibrary& c = opened.Calls;
    const char* missing = nullptr; // the first function the library lacks
    const auto find = [library, &missing](const char* name, auto& function) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        if (function == nullptr) {
            missing = name;
        }
        return function != nullptr;
    };
    using GlobalInit = CURLcode (*)(long);
    GlobalInit globalInit = nullptr;
    const bool found =
        find("curl_global_init", globalInit) && find("curl_easy_init", c.EasyInit) &&
        find("curl_easy_cleanup", c.EasyCleanup) && find("curl_easy_setopt", c.EasySetopt) &&
        find("curl_easy_getinfo", c.EasyGetinfo) && find("curl_easy_strerror", c.EasyStrerror) &&
        find("curl_slist_append", c.SlistAppend) && find("curl_slist_free_all", c.SlistFreeAll) &&
        find("curl_multi_init", c.MultiInit) && find("curl_multi_cleanup", c.MultiCleanup) &&
        find("curl_multi_add_handle", c.MultiAddHandle) &&
        find("curl_multi_remove_handle", c.MultiRemoveHandle) &&
        find("curl_multi_perform", c.MultiPerform) && find("curl_multi_poll", c.MultiPoll) &&
        find("curl_multi_wakeup", c.MultiWakeup) && find("curl_multi_info_read", c.MultiInfoRead);
    if (!found) {
        opened.Error = std::string(kCurlSoname) + " lacks " + missing;
        return opened; // left loaded: what it started, if anything, may still refer to it
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        opened.Error = "the HTTP library did not start";
        return opened;
    }
    opened.Ok = true;
    return opened;
}

} // namespace

Result<const CurlLibrary*> Curl() {
    // curl_global_init must not race; a function-local static runs it once.
    static const Opened opened = Open();
    if (!opened.Ok) {
        return Fail(opened.Error);
    }
    return &opened.Calls;
}

} // namespace nimbora::base
