#include "shell/veskelex/Picture.h"

#include "shell/store/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <glib.h>
#include <optional>
#include <string_view>

namespace nimbora::shell {
namespace {

constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// The whole file, read the one way the shell reads files: a regular file within the bound,
// never a FIFO, a device or a folder, which are not waited on or read.
std::optional<std::string> ReadPictureFile(const std::string& path) {
    RegularFile file = RegularFile::Open(path, kMaxPictureFileBytes, true);
    std::string bytes;
    if (!file.Ok() || !file.ReadAll(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// The size the header declares is within the bounds: the picture is decoded into memory of
// that size, whatever the rest of the file holds.
bool DeclaresBoundedSize(std::string_view bytes) {
    // Signature, then the IHDR chunk: length 13, type, width, height.
    if (bytes.size() < 24 || !bytes.starts_with(kPngSignature) || bytes.substr(12, 4) != "IHDR") {
        return false;
    }
    const std::uint64_t width = BigEndian32(bytes, 16);
    const std::uint64_t height = BigEndian32(bytes, 20);
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

struct Reader {
    std::string_view Bytes;
    std::size_t At = 0;
};

cairo_status_t ReadPiece(void* closure, unsigned char* data, unsigned int length) {
    auto* reader = static_cast<Reader*>(closure);
    if (reader->Bytes.size() - reader->At < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, reader->Bytes.data() + reader->At, length);
    reader->At += length;
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string NativePath(const char* path) {
    std::string native = path ? path : "";
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

SurfacePtr LoadPng(const char* path) {
    const std::string native = NativePath(path);
    if (native.empty()) {
        return nullptr;
    }
    const std::optional<std::string> bytes = ReadPictureFile(native);
    if (!bytes || !DeclaresBoundedSize(*bytes)) {
        return nullptr;
    }
    Reader reader{*bytes};
    SurfacePtr surface(cairo_image_surface_create_from_png_stream(&ReadPiece, &reader));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // Drawing and composing want one format; a grey or 24-bit picture is copied into ARGB32.
    if (cairo_image_surface_get_format(surface.get()) != CAIRO_FORMAT_ARGB32) {
        SurfacePtr argb = NewImage(cairo_image_surface_get_width(surface.get()),
                                   cairo_image_surface_get_height(surface.get()));
        if (!argb) {
            return nullptr;
        }
        CairoPtr cr(cairo_create(argb.get()));
        cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
        cairo_paint(cr.get());
        return argb;
    }
    return surface;
}

std::string SharpPicturePath(const std::string& path) {
    if (path.size() >= 4 && g_ascii_strcasecmp(path.c_str() + path.size() - 4, ".png") == 0) {
        return path.substr(0, path.size() - 4) + "@2x" + path.substr(path.size() - 4);
    }
    return path + "@2x";
}

} // namespace nimbora::shell
