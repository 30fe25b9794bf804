#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

void EncodeLeftPixelLow(const CCell& cell, std::span<uint8_t> bytes) {
    EncodeNibblePairs(cell, /*leftHigh=*/false, bytes);
}

constexpr PaletteTable kGbaPalette{.pack = PackBgr555,
                                   .wordBytes = 2,
                                   .sideExtension = ".pal",
                                   .cType = "const unsigned short",
                                   .cName = "Palet",
                                   .braceOnSameLine = true,
                                   .perLine = 8};

constexpr CharacterFormat kGba16{.title = "GBA 16 Color picture data",
                                 .palette = kGbaPalette,
                                 .dataType = "unsigned char",
                                 .dataBraceOnSameLine = true,
                                 .characterBytes = 32,
                                 .encode = EncodeLeftPixelLow};

constexpr CharacterFormat kGba256{.title = "GBA 256 Color picture data",
                                  .palette = kGbaPalette,
                                  .dataType = "unsigned char",
                                  .dataBraceOnSameLine = true,
                                  .characterBytes = 64,
                                  .encode = EncodeIndexBytes};

constexpr BitmapFormat kGba32768{.header = {"// ", true},
                                 .title = "GBA 32768 Color picture data",
                                 .palettes = {},
                                 .dataType = "const unsigned short",
                                 .sizeAsProduct = false,
                                 .digits = 4,
                                 .perLine = 8,
                                 .binaryBytes = 2,
                                 .form = PixelForm::Colors,
                                 .readsMask = false,
                                 .pixelsPerValue = 1,
                                 .encodeRow = EncodeColorRow<PackBgr555>};

void DecodeLeftPixelLow(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodeNibblePairs(bytes, /*leftHigh=*/false, indexes);
}

constexpr CharacterDecoding kGba16Decoding{4, UnpackBgr555, DecodeLeftPixelLow};
constexpr CharacterDecoding kGba256Decoding{8, UnpackBgr555, DecodeIndexBytes};

uint32_t OpaqueBgr555(uint32_t word) {
    return 0xFF000000u | UnpackBgr555(word);
}

constexpr BitmapDecoding kGba32768Decoding{.unpackers = {},
                                           .colorPalette = 0,
                                           .colorValue = PackBgr555,
                                           .valueColor = OpaqueBgr555,
                                           .storesAlpha = false};

}  // namespace

constexpr CharacterDescription kGba16Format{{kGba16, kGba16Decoding}};
constexpr CharacterDescription kGba256Format{{kGba256, kGba256Decoding}};
constexpr BitmapDescription kGba32768Format{{kGba32768, kGba32768Decoding}};

}  // namespace pixmill
