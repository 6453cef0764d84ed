#pragma once
// The layers of a skinned window, by index, composed in ascending index order.
//
// Indices are kept as given: deleting a layer leaves a gap and moves no other layer, so the
// indices a plug-in holds stay true. Inserting at an index in use moves the layers from
// there up by one, as far as they are contiguous; a negative index inserts after the last.
//
// Threads: not locked; each stack belongs to one skinned window and is used on the
// user-interface thread.

#include "shell/veskelex/CairoPtr.h"
#include "shell/veskelex/TextRenderer.h"

#include "host/Platform.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nimbora::shell {

// A text drawn into a canvas, kept so that a driver can tell what the canvas shows.
struct DrawnText {
    RECT Rect{};      // in window coordinates, as given
    std::string Text; // UTF-8, decoded with the font's code page
};

// A text to draw into a canvas that waits for its window's first showing.
struct PendingText {
    std::string Bytes;
    RECT InLayer{}; // in the layer's coordinates
    TextStyle Style;
};

// A canvas of a window not shown yet: its size, and the texts to draw once it is shown. Its
// image is made only then, so a window that is never shown (a hint nobody hovers) costs no
// pixels.
struct LaterCanvas {
    int Width = 0; // units
    int Height = 0;
    int Scale = 1; // device pixels per unit
    std::vector<PendingText> Texts;
};

struct Layer {
    int X = 0;
    int Y = 0;
    SurfacePtr Image;                 // null for an empty layer (a picture that could not be read)
    std::string Hint;                 // tooltip text, code-page bytes
    bool Canvas = false;              // made by InsertCanvas rather than from a picture file
    std::string Source;               // a picture's path as given, code-page bytes
    std::vector<DrawnText> Texts;     // a canvas's texts, oldest first (the latest kMaxDrawnTexts)
    std::optional<LaterCanvas> Later; // set while a canvas waits to be made (Image null)
};

// The layer's size in units: its image's, or the size of the canvas it waits to be.
int LayerWidth(const Layer& layer);
int LayerHeight(const Layer& layer);

// Makes a waiting canvas's image and draws its texts into it, in the order they came; a
// layer that waits for nothing stays as it is.
void MakeCanvas(Layer& layer);

// Texts remembered per canvas; a window that keeps drawing failures over one canvas keeps
// only the latest.
constexpr std::size_t kMaxDrawnTexts = 64;

class LayerStack {
public:
    // Returns the index the layer went to.
    int Insert(int index, Layer layer);
    // Puts the layer at the index, replacing one there.
    void Put(int index, Layer layer);
    bool Remove(int index);
    Layer* Find(int index);
    const std::map<int, Layer>& Layers() const { return layers_; }

    // Makes every waiting canvas (MakeCanvas).
    void MakeCanvases();
    // Paints every layer in order onto the image at its place.
    void Compose(cairo_surface_t* target) const;

private:
    std::map<int, Layer> layers_;
};

} // namespace nimbora::shell
