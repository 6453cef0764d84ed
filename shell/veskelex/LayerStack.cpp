/*
 * Keeps a window's layers in a map sorted by index and paints them, lowest index first, onto one
 * image. A canvas may wait as a size and a list of texts; MakeCanvases turns it into pixels.
 * Compose skips layers without an image, so waiting canvases show only if MakeCanvases ran before
 * it.
 */
#include "shell/veskelex/LayerStack.h"

#include "shell/veskelex/Geometry.h"

#include <climits>

namespace nimbora::shell {

int LayerStack::Insert(int index, Layer layer) {
    if (index < 0) {
        index = layers_.empty() ? 0 : layers_.rbegin()->first + 1;
    }
    if (layers_.contains(index)) {
        // Finds the end of the unbroken run from index. With layers 2, 3 and 5, inserting at 2
        // stops at 3: 3 becomes 4, 2 becomes 3, and 5 stays.
        int last = index;
        while (last < INT_MAX && layers_.contains(last + 1)) {
            ++last;
        }
        // The run has no room to move up; the stack is left unchanged and the new layer is
        // dropped.
        if (last == INT_MAX) {
            return -1;
        }
        // From the top down, because a node inserted at a key still in use would not go in and its
        // layer would be lost.
        for (int i = last; i >= index; --i) {
            auto node = layers_.extract(i);
            node.key() = i + 1;
            layers_.insert(std::move(node));
        }
    }
    layers_[index] = std::move(layer);
    return index;
}

void LayerStack::Put(int index, Layer layer) {
    layers_[index] = std::move(layer);
}

bool LayerStack::Remove(int index) {
    return layers_.erase(index) > 0;
}

int LayerWidth(const Layer& layer) {
    return layer.Image ? ImageWidth(layer.Image.get()) : layer.Later ? layer.Later->Width : 0;
}

int LayerHeight(const Layer& layer) {
    return layer.Image ? ImageHeight(layer.Image.get()) : layer.Later ? layer.Later->Height : 0;
}

void MakeCanvas(Layer& layer) {
    if (!layer.Later) {
        return;
    }
    const LaterCanvas later = std::move(*layer.Later);
    // Cleared before the image is made, so a failed NewImage leaves an empty layer of size 0 that
    // is not tried again.
    layer.Later.reset();
    layer.Image = NewImage(later.Width, later.Height, later.Scale); // starts transparent
    if (!layer.Image) {
        return;
    }
    for (const PendingText& text : later.Texts) {
        DrawText(layer.Image.get(), text.Bytes, text.InLayer, text.Style);
    }
    cairo_surface_mark_dirty(layer.Image.get());
}

void LayerStack::MakeCanvases() {
    for (auto& [index, layer] : layers_) {
        MakeCanvas(layer);
    }
}

Layer* LayerStack::Find(int index) {
    const auto it = layers_.find(index);
    return it == layers_.end() ? nullptr : &it->second;
}

namespace {

int ScaleOf(cairo_surface_t* image) {
    // A 200-pixel image 100 units wide gives 2; an image of no width gives 1 rather than a
    // division by zero.
    const int units = ImageWidth(image);
    return units > 0 ? cairo_image_surface_get_width(image) / units : 1;
}

} // namespace

void LayerStack::Compose(cairo_surface_t* target) const {
    CairoPtr cr(cairo_create(target));
    // Wipes what the target held, so translucent layers don't build up over an earlier
    // composition.
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr.get());
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
    for (const auto& [index, layer] : layers_) {
        // A layer placed far outside is left out: cairo's fixed-point coordinates end at
        // about eight million.
        if (layer.Image && ClippedTo(AreaAt(layer.X, layer.Y, ImageWidth(layer.Image.get()),
                                            ImageHeight(layer.Image.get())),
                                     ImageWidth(target), ImageHeight(target))) {
            cairo_set_source_surface(cr.get(), layer.Image.get(), layer.X, layer.Y);
            // On a target of scale 2, a picture with 100 pixels for 100 units differs from the 200
            // needed and is enlarged; one with 200 pixels keeps the default filter.
            if (cairo_image_surface_get_width(layer.Image.get()) !=
                ImageWidth(layer.Image.get()) * ScaleOf(target)) {
                // A picture on a HiDPI image: enlarged crisp rather than blurred.
                cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_NEAREST);
            }
            cairo_paint(cr.get());
        }
    }
}

} // namespace nimbora::shell
