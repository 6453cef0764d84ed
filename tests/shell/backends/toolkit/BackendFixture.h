#pragma once
// What the desktop backends' tests share, whatever desktop they run on: windows made through
// the plug-in's interface whose messages are recorded, a pump of the GLib loop, a reader of
// PNG screenshots, and the pictures they show.
//
// Threads: the test's main thread (the window system's user-interface thread).

#include "host/SystemServices.h"
#include "host/VeskelEx.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace nimbora::test {

struct Message {
    HWND Window = nullptr;
    UINT Message = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
};

struct ScreenPixel {
    int R = 0;
    int G = 0;
    int B = 0;
};

// Whether two pixels differ by at most `tolerance` in each channel.
bool Near(ScreenPixel p, ScreenPixel q, int tolerance = 6);

// A PNG read back; every pixel is black when it cannot be read.
class PngPixels {
public:
    explicit PngPixels(const std::string& path);
    ~PngPixels();
    PngPixels(const PngPixels&) = delete;
    PngPixels& operator=(const PngPixels&) = delete;

    bool Ok() const { return ok_; }
    ScreenPixel At(int x, int y) const;

private:
    cairo_surface_t* image_;
    bool ok_;
};

// Skinned windows of one test, whose window procedure records every message.
class RecordedWindows {
public:
    // Messages of every window made here, in order.
    static std::vector<Message>& Received();
    // What the window procedure does on each message, after recording it.
    static std::function<void(const Message&)>& OnMessage();
    static int Count(HWND window, UINT message);

    // A shown window with the picture at `path` as its background (none when it is missing).
    HWND Make(int x, int y, int zOrder, std::uint32_t flags, const std::string& path,
              int transparent = 0);
    // Destroys the windows made here and forgets what they received.
    void DestroyAll();

private:
    std::vector<VeskelWND*> windows_;
};

// Runs the default GLib context's pending work.
void PumpLoop();

// A picture with clean and soft edges: a 10-pixel clear border, an opaque red left half and a
// 60 % opaque blue right half inside it.
void WriteEdgePicture(const std::string& path, int width = 120, int height = 80);
// An opaque picture of one colour.
void WriteSolidPicture(const std::string& path, double r, double g, double b, int width = 100,
                       int height = 60);

} // namespace nimbora::test
