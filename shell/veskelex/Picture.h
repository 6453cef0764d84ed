#pragma once
// Pictures from PNG files. Paths may use "\" as the separator, as the plug-in's settings
// and icon paths do; it is read as "/".
//
// Threads: any thread; no shared state.

#include "shell/veskelex/CairoPtr.h"

#include <string>

namespace nimbora {

// The path with every "\" turned into "/".
std::string NativePath(const char* path);

// The picture, or null when the file is missing or is not a readable PNG.
SurfacePtr LoadPng(const char* path);

} // namespace nimbora
