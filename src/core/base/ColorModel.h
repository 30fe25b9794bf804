// What colours a format can store, as one constant fact of its row: how many colours one
// picture may use, which colours can exist at all (a grid of component levels, or a fixed
// table), the whole cells it converts, and how transparency shows. Fitting a picture to a
// format (edit/Fit.h) reads nothing else, so that the fitted picture converts exactly.
#pragma once

#include <cstdint>

namespace pixmill {

// Bits each component keeps (8: all); a component of n bits shows its top bits widened the
// usual way (WidenComponent), so the levels of a 5-bit component are 0, 8, 16 ... 255.
struct ComponentBits {
    int red = 8;
    int green = 8;
    int blue = 8;
};

struct ColorModel {
    enum class Palette {
        Own,    // the picture chooses its colour table, each entry on the grid
        Fixed,  // the colours are a table of the format's own (fixedColor)
        None,   // direct colour: every pixel any colour on the grid
    };

    Palette palette;
    // Most colours one picture may use (2, 4, 16, 256 ...); 0 for direct colour.
    int colors;
    // Which colours exist: every one of the grid's, or (Fixed) only the table's.
    ComponentBits grid;
    // Fixed: the table's colours, 0x00RRGGBB, at positions 0 .. fixedCount - 1. Colours
    // that repeat stand once in the fitted picture. Null otherwise.
    uint32_t (*fixedColor)(int position) = nullptr;
    int fixedCount = 0;
    // The cells the format converts whole; the fitted picture keeps whole cells only.
    int cellWidth = 1;
    int cellHeight = 1;
    // Character formats: ordered dithering keeps repeated tiles repeated, so it is their
    // default; bitmap formats default to error diffusion.
    bool characters = false;
    // Pure black shows as transparent (PS2 palettes, PS2 direct colour without a mask):
    // opaque pixels never get it, pixels the mask hides always do.
    bool blackIsTransparent = false;
    // Fixed tables whose positions are the stored codes (the MZ-2200 plane bits): the
    // fitted picture's colour table is the whole table in its order, so decode gives it
    // back as it is. Otherwise the table holds the colours used, darkest first.
    bool keepTableOrder = false;
};

}  // namespace pixmill
