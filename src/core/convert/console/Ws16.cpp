/*
 * Hooks the two WS 16-colour character formats to the shared character converter. Both use 32-byte
 * characters and 12-bit RGB palette words of 2 bytes. The planar format writes four plane bytes
 * per pixel row; the packed one puts two pixels in a byte. Their C text also differs in where
 * braces open.
 */
#include "convert/console/Ws16.h"

#include "convert/console/ConsoleFormat.h"

namespace pixmill {

namespace {

// Four one-bit planes give 4 bytes per row, so 32 per character, matching characterBytes.
void EncodeFourPlanes(const CCell& cell, std::span<uint8_t> bytes) {
    EncodePlaneRows(cell, 4, bytes);
}

// The left pixel goes in the high nibble, the reverse of the GBA 16-colour packing.
void EncodeLeftPixelHigh(const CCell& cell, std::span<uint8_t> bytes) {
    EncodeNibblePairs(cell, /*leftHigh=*/true, bytes);
}

// Only brace placement varies between the palettes. The packed format opens braces on the
// declaration line, the planar one on the next line.
constexpr PaletteTable WsPalette(bool braceOnSameLine) {
    return {.pack = PackRgb444,
            .wordBytes = 2,
            .sideExtension = ".pal",
            .cType = "const unsigned short",
            .cName = "Palet",
            .braceOnSameLine = braceOnSameLine,
            .perLine = 8};
}

constexpr CharacterFormat kWs16Plane{.title = "WS Plain 16 Color picture data",
                                     .palette = WsPalette(false),
                                     .dataType = "const unsigned char",
                                     .dataBraceOnSameLine = false,
                                     .characterBytes = 32,
                                     .encode = EncodeFourPlanes};

constexpr CharacterFormat kWs16Packed{.title = "WS Packed Pixel 16 Color picture data",
                                      .palette = WsPalette(true),
                                      .dataType = "const unsigned char",
                                      .dataBraceOnSameLine = true,
                                      .characterBytes = 32,
                                      .encode = EncodeLeftPixelHigh};

}  // namespace

void ConvertWs16Plane(CConversionJob& job) {
    ConvertCharacters(job, kWs16Plane);
}

void ConvertWs16Packed(CConversionJob& job) {
    ConvertCharacters(job, kWs16Packed);
}

}  // namespace pixmill
