#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

void EncodeFourPlanes(const CCell& cell, std::span<uint8_t> bytes) {
    EncodePlaneRows(cell, 4, bytes);
}

void EncodeLeftPixelHigh(const CCell& cell, std::span<uint8_t> bytes) {
    EncodeNibblePairs(cell, /*leftHigh=*/true, bytes);
}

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

void DecodeFourPlanes(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodePlaneRows(bytes, 4, indexes);
}

void DecodeLeftPixelHigh(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodeNibblePairs(bytes, /*leftHigh=*/true, indexes);
}

constexpr CharacterDecoding kWs16PlaneDecoding{4, UnpackRgb444, DecodeFourPlanes};
constexpr CharacterDecoding kWs16PackedDecoding{4, UnpackRgb444, DecodeLeftPixelHigh};

}  // namespace

constexpr CharacterDescription kWs16PlaneFormat{{kWs16Plane, kWs16PlaneDecoding}};
constexpr CharacterDescription kWs16PackedFormat{{kWs16Packed, kWs16PackedDecoding}};

}  // namespace pixmill
