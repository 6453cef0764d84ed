#include "base/http/CurlLibrary.h"

#include <dlfcn.h>

namespace nimbora::base {
namespace {

// The shared library of the libcurl headers we build with (the ABI's name, never a path).
constexpr const char* kCurlSoname = "libcurl.so.4";

struct Opened {
    CurlLibrary Calls{};
    bool Ok = false;
    std::string Error;
};

template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr && error.empty()) {
        error = std::string(kCurlSoname) + " lacks " + name;
    }
    return function != nullptr;
}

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
    std::string& e = opened.Error;
    using GlobalInit = CURLcode (*)(long);
    GlobalInit globalInit = nullptr;
    const bool found = Find(library, "curl_global_init", globalInit, e) &&
                       Find(library, "curl_easy_init", c.EasyInit, e) &&
                       Find(library, "curl_easy_cleanup", c.EasyCleanup, e) &&
                       Find(library, "curl_easy_setopt", c.EasySetopt, e) &&
                       Find(library, "curl_easy_getinfo", c.EasyGetinfo, e) &&
                       Find(library, "curl_easy_strerror", c.EasyStrerror, e) &&
                       Find(library, "curl_slist_append", c.SlistAppend, e) &&
                       Find(library, "curl_slist_free_all", c.SlistFreeAll, e) &&
                       Find(library, "curl_multi_init", c.MultiInit, e) &&
                       Find(library, "curl_multi_cleanup", c.MultiCleanup, e) &&
                       Find(library, "curl_multi_add_handle", c.MultiAddHandle, e) &&
                       Find(library, "curl_multi_remove_handle", c.MultiRemoveHandle, e) &&
                       Find(library, "curl_multi_perform", c.MultiPerform, e) &&
                       Find(library, "curl_multi_poll", c.MultiPoll, e) &&
                       Find(library, "curl_multi_wakeup", c.MultiWakeup, e) &&
                       Find(library, "curl_multi_info_read", c.MultiInfoRead, e);
    if (!found) {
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
