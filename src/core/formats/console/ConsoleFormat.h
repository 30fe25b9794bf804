// The two shapes of the console and board formats, each written by one procedure:
// - characters: 8 x 8 tiles of colour indexes with a palette of colour words (GB, WS,
//   GBA/NDS 16 and 256 colours);
// - bitmaps: every pixel row of the picture from the top, one value per pixel (or per
//   pixel pair), with or without palettes (GBA/NDS 32768 colours, PS2, TinyScreen,
//   PyBadge).
// A format is one row of facts: its title, palettes, declaration texts, value widths and
// the function that turns pixels into values. The procedures below do the rest the same
// way for every format: side files before the main file in the binary kind, the header
// lines, palette arrays and data array in the C kind, and a poll for cancel after each
// row of characters or of pixels.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "convert/CellWalker.h"
#include "convert/Palette.h"

namespace pixmill {

class CConversionJob;

// The C header of the character formats: "// <title>", "// <name>", "// W x H dot" and an
// empty line; then the palette array and the data array. Each character stands after a
// "// Character no.N" line, 8 values to a line and an empty line between characters.
// Pixels right of the last whole character and below the last whole row are left out.
// The colour table of the GB, WS and GBA characters: 16-bit words in a "const unsigned
// short" array named "Palet", and a ".pal" side file.
constexpr PaletteTable WordPalette(ColorPacker pack, bool braceOnSameLine, int perLine) {
    return {.pack = pack,
            .wordBytes = 2,
            .sideExtension = ".pal",
            .cType = "const unsigned short",
            .cName = "Palet",
            .braceOnSameLine = braceOnSameLine,
            .perLine = perLine};
}

struct CharacterFormat {
    std::string_view title;  // "GB 4 Color picture data"
    PaletteTable palette;
    std::string_view dataType;  // "unsigned char"
    bool dataBraceOnSameLine;
    int characterBytes;  // 16, 32 or 64
    // The character's bytes, from the colour indexes of its 8 x 8 pixels.
    void (*encode)(const CCell& cell, std::span<uint8_t> bytes);
};

struct CharacterMapping;

// Every cell, or each character once with the map that places them, as the job's tile
// options ask.
void ConvertCharacters(CConversionJob& job, const CharacterFormat& format,
                       const CharacterMapping& mapping);

// What every format of 8 x 8 characters of colour indexes refuses before it writes
// anything: a picture without a colour table (its indexes would mean nothing and its
// palette would be empty) and one smaller than a character. True when the picture fits.
bool RequireIndexedCharacters(CConversionJob& job);

// Building blocks of character encoders; `bytes` holds the whole character.
// Each pixel row, top first, as `planes` bytes: plane p holds bit p of each pixel's
// index, the leftmost pixel in bit 7.
void EncodePlaneRows(const CCell& cell, int planes, std::span<uint8_t> bytes);
// Each pixel row as 4 bytes of pixel pairs (the low 4 bits of each index); the left pixel
// of a pair goes into bits 4-7 when `leftHigh`, into bits 0-3 otherwise.
void EncodeNibblePairs(const CCell& cell, bool leftHigh, std::span<uint8_t> bytes);
// Each pixel as one byte, its index.
void EncodeIndexBytes(const CCell& cell, std::span<uint8_t> bytes);

// The same as character encoders of a format row.
template <int Planes>
void EncodePlanes(const CCell& cell, std::span<uint8_t> bytes) {
    EncodePlaneRows(cell, Planes, bytes);
}
template <bool LeftHigh>
void EncodePairs(const CCell& cell, std::span<uint8_t> bytes) {
    EncodeNibblePairs(cell, LeftHigh, bytes);
}

// One pixel row of the picture as a bitmap walk reads it.
struct BitmapRow {
    std::span<const uint8_t> indexes;  // when the format reads indexes
    std::span<const uint32_t> colors;  // when it reads colours
    std::span<const uint32_t> mask;    // the mask's colours; empty when there is no mask
};

// How a text file opens: the comment lead of the three header lines, and whether an empty
// line follows them.
struct CHeaderStyle {
    std::string_view lead;  // "// " or "//\t"
    bool emptyLineAfter;
};

// The declared size of a bitmap's data array is always width x height. Transparency comes
// from the mask where the format's row says that the kind stores it.
struct BitmapFormat {
    CHeaderStyle header;
    std::string_view title;                  // "GBA 32768 Color picture data"
    std::span<const PaletteTable> palettes;  // written in this order; none for direct colour
    std::string_view dataType;               // "const unsigned short"
    bool sizeAsProduct;                      // "[96 * 64]" rather than "[6144]"
    int digits;                              // hexadecimal digits per value in C
    int perLine;                             // values to a C line; 0: one pixel row to a line
    int binaryBytes;                         // bytes per value in the binary kind
    PixelForm form;                          // what the row holds: indexes or colours
    int pixelsPerValue;                      // 2 when a value packs a pixel pair
    // Appends the row's values.
    void (*encodeRow)(const BitmapRow& row, std::vector<uint32_t>& values);
};

void ConvertBitmap(CConversionJob& job, const BitmapFormat& format);

// How the text of a direct-colour bitmap is laid out.
struct DirectColorLayout {
    CHeaderStyle header;
    bool sizeAsProduct;  // "[96 * 64]" rather than "[6144]"
    int lineBytes;       // bytes of values to a C line; 0: one pixel row to a line
};

// The console kind: "// " header lines and an empty line, 16 bytes of values to a line.
constexpr DirectColorLayout kConsoleLayout{{"// ", true}, false, 16};

// A direct-colour bitmap of 1-, 2- or 4-byte values ("const unsigned char", "short" or
// "int"), each in all its hexadecimal digits.
constexpr BitmapFormat DirectColorBitmap(const DirectColorLayout& layout, std::string_view title,
                                         int valueBytes,
                                         void (*encodeRow)(const BitmapRow&,
                                                           std::vector<uint32_t>&)) {
    return {.header = layout.header,
            .title = title,
            .palettes = {},
            .dataType = valueBytes == 1   ? "const unsigned char"
                        : valueBytes == 2 ? "const unsigned short"
                                          : "const unsigned int",
            .sizeAsProduct = layout.sizeAsProduct,
            .digits = 2 * valueBytes,
            .perLine = layout.lineBytes / valueBytes,
            .binaryBytes = valueBytes,
            .form = PixelForm::Colors,
            .pixelsPerValue = 1,
            .encodeRow = encodeRow};
}

// A row encoder that turns each colour into one value.
template <uint32_t (*Pixel)(uint32_t color)>
void EncodeColorRow(const BitmapRow& row, std::vector<uint32_t>& values) {
    for (const uint32_t color : row.colors) {
        values.push_back(Pixel(color));
    }
}

}  // namespace pixmill
