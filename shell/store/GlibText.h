#pragma once
// The owner of a string that GLib hands over (g_build_filename, g_key_file_get_value ...):
// freed with g_free when the owner goes.
//
// Threads: any thread; each owner belongs to the thread that holds it.

#include <glib.h>
#include <memory>

namespace nimbora {

struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
using GCharPtr = std::unique_ptr<gchar, GFree>;

} // namespace nimbora
