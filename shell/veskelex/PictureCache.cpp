/*
 * Returns one shared cairo surface for repeated loads of an unchanged PNG. entries_ holds the
 * surfaces by path and ages_ their order of use; an entry points at its own node in ages_, so both
 * change together under mutex_. Load compares the file's present identity with the stored one,
 * decodes on a mismatch, then has Sweep trim what is unused. Cairo's reference count tells Sweep
 * and Writable whether anyone else holds a surface.
 */
#include "shell/veskelex/PictureCache.h"

#include "shell/veskelex/Picture.h"

#include <sys/stat.h>
#include <vector>

namespace nimbora::shell {
namespace {

SurfacePtr Share(cairo_surface_t* image) {
    return SurfacePtr(cairo_surface_reference(image));
}

std::size_t Bytes(cairo_surface_t* image) {
    return static_cast<std::size_t>(cairo_image_surface_get_stride(image)) *
           static_cast<std::size_t>(cairo_image_surface_get_height(image));
}

} // namespace

SurfacePtr PictureCache::Load(const char* path) {
    const std::string native = NativePath(path);
    if (native.empty()) {
        return nullptr;
    }
    struct stat info {};
    if (stat(native.c_str(), &info) != 0) {
        std::lock_guard lock(mutex_);
        if (auto found = entries_.find(native); found != entries_.end()) {
            ages_.erase(found->second.Age);
            entries_.erase(found);
        }
        return nullptr;
    }
    // Taken before decoding, so a file replaced in between shows another identity at the next Load
    // and is decoded again. A time of 2 s and 5 ns becomes 2000000005.
    const FileIdentity identity{info.st_dev, info.st_ino, info.st_size,
                                std::int64_t{info.st_mtim.tv_sec} * 1000000000 +
                                    info.st_mtim.tv_nsec};
    std::lock_guard lock(mutex_);
    auto found = entries_.find(native);
    if (found != entries_.end() && found->second.Identity == identity) {
        ages_.splice(ages_.end(), ages_, found->second.Age);
        return Share(found->second.Image.get());
    }
    SurfacePtr image = LoadPng(native.c_str());
    ++decodes_;
    // The stale entry goes even when decoding failed, so a failure is not remembered and the next
    // Load tries again.
    if (found != entries_.end()) {
        ages_.erase(found->second.Age);
        entries_.erase(found);
    }
    if (!image) {
        return nullptr;
    }
    ages_.push_back(native);
    entries_.emplace(native, Entry{identity, Share(image.get()), std::prev(ages_.end())});
    Sweep(native);
    return image;
}

// Needs mutex_ held by the caller. A count of 1 means the cache is the sole holder.
void PictureCache::Sweep(const std::string& keep) {
    std::size_t unused = 0;
    std::vector<std::string> beyond;
    // Newest first: the oldest unused pictures are the ones beyond the budget.
    for (auto age = ages_.rbegin(); age != ages_.rend(); ++age) {
        cairo_surface_t* image = entries_.at(*age).Image.get();
        if (*age == keep || cairo_surface_get_reference_count(image) > 1) {
            continue;
        }
        unused += Bytes(image);
        // The sum keeps growing past the budget, so older unused pictures go too, however small.
        // With two unused pictures of 640000 bytes, the newer stays and the older, at 1280000,
        // goes.
        if (unused > kUnusedBudgetBytes) {
            beyond.push_back(*age);
        }
    }
    for (const std::string& name : beyond) {
        auto entry = entries_.find(name);
        ages_.erase(entry->second.Age);
        entries_.erase(entry);
    }
}

void PictureCache::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    ages_.clear();
}

std::uint64_t PictureCache::Decodes() const {
    std::lock_guard lock(mutex_);
    return decodes_;
}

// Pass the handle by move: a copy left with the caller raises the count to 2 and forces a new
// surface.
SurfacePtr Writable(SurfacePtr image) {
    if (!image || cairo_surface_get_reference_count(image.get()) == 1) {
        return image;
    }
    SurfacePtr copy(cairo_surface_create_similar_image(
        image.get(), cairo_image_surface_get_format(image.get()),
        cairo_image_surface_get_width(image.get()), cairo_image_surface_get_height(image.get())));
    double sx = 1;
    double sy = 1;
    cairo_surface_get_device_scale(image.get(), &sx, &sy);
    cairo_surface_set_device_scale(copy.get(), sx, sy);
    CairoPtr cr(cairo_create(copy.get()));
    // SOURCE replaces the pixels, alpha included, instead of blending them.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), image.get(), 0, 0);
    cairo_paint(cr.get());
    return copy;
}

} // namespace nimbora::shell
