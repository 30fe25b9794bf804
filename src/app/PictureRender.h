// The one place where a picture block becomes something Qt paints. Only the requested part
// of the zoomed picture is built, pixel by pixel from the block (nearest neighbour, each
// source pixel repeated), so the cost follows the area painted, not the picture's size.
#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

namespace pixmill {

class BmpImage;

// The size of `image` drawn at `zoom` percent.
QSize ZoomedSize(const BmpImage& image, int zoom);

// The part `area` (in zoomed pixels, origin at the picture's top-left corner) of the
// picture drawn at `zoom` percent; `area` is clipped to the zoomed picture. Colours are
// those the picture's pixels stand for (through the colour table below 16 bits).
QImage RenderZoomed(const BmpImage& image, int zoom, const QRect& area);

}  // namespace pixmill
