#pragma once
// Pictures from PNG files. Paths may use "\" as the separator, as the plug-in's settings
// and icon paths do; it is read as "/".
//
// Threads: any thread; no shared state.

#include "shell/veskelex/CairoPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbora::shell {

// The path with every "\" turned into "/".
std::string NativePath(const char* path);

// Skin pictures are small. The bounds keep a file that declares a huge picture from costing
// gigabytes when it is decoded, and one that is no picture file at all (a FIFO, a device)
// from costing a wait or an endless read.
constexpr int kMaxPictureSide = 16384;
constexpr std::int64_t kMaxPicturePixels = 4096 * 4096;
constexpr std::size_t kMaxPictureFileBytes = 16 * 1024 * 1024;

// The file of a picture drawn for screens of two device pixels per unit: "NAME@2x.png" for
// "NAME.png" (any case of ".png"), else the path and "@2x".
std::string SharpPicturePath(const std::string& path);

// The picture, or null when the file is missing, is no regular file, is longer than
// kMaxPictureFileBytes, declares a picture beyond the bounds, or is not a readable PNG.
SurfacePtr LoadPng(const char* path);

} // namespace nimbora::shell
