/*
 * Defines the GBA character and bitmap formats as constant tables. The 16- and 256-colour
 * character formats share one BGR555 palette table and differ in bytes per character, pixel
 * encoder and map facts. Each description pairs an encoding table with a decoding table, plus map
 * facts for the character kinds. The 32768-colour bitmap has no palette and stores one colour word
 * per pixel.
 */
#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// Palette words go eight to a line in C source, with the opening brace on the declaration's line.
constexpr PaletteTable kGbaPalette =
    WordPalette(PackBgr555, /*braceOnSameLine=*/true, /*perLine=*/8);

// Both character formats use the same palette table and brace style, so only the title, bytes per
// character and pixel encoder vary.
constexpr CharacterFormat GbaCharacters(std::string_view title, int characterBytes,
                                        void (*encode)(const CCell&, std::span<uint8_t>)) {
    return {.title = title,
            .palette = kGbaPalette,
            .dataType = "unsigned char",
            .dataBraceOnSameLine = true,
            .characterBytes = characterBytes,
            .encode = encode};
}

// 32 bytes hold 64 pixels at 4 bits each; leftHigh=false puts the left pixel of each pair in the
// low nibble.
constexpr CharacterFormat kGba16 =
    GbaCharacters("GBA 16 Color picture data", 32, EncodePairs</*leftHigh=*/false>);
// 64 bytes, one index byte per pixel.
constexpr CharacterFormat kGba256 =
    GbaCharacters("GBA 256 Color picture data", 64, EncodeIndexBytes);

// 16-bit words: number bits 0-9, mirrors 10 and 11, palette bank 12-15 (16 colours only).
constexpr TileMapFacts GbaMap(std::string_view title, int paletteBits) {
    // The 256-colour map passes 0 palette bits, so its entries carry no bank.
    return {.title = title,
            .characterLimit = 1024,
            .numberBits = 10,
            .bankBit = -1,
            .flipXBit = 10,
            .flipYBit = 11,
            .paletteShift = 12,
            .paletteBits = paletteBits,
            .entryBytes = 2,
            .attributeFile = false,
            .cType = "unsigned short",
            .braceOnSameLine = true};
}

constexpr BitmapFormat kGba32768 = DirectColorBitmap(kConsoleLayout, "GBA 32768 Color picture data",
                                                     2, EncodeColorRow<PackBgr555>);

// The first field is the bits per pixel, 4 or 8, matching the encoders above.
constexpr CharacterDecoding kGba16Decoding{4, UnpackWord<kBgr555>, DecodePairs</*leftHigh=*/false>};
constexpr CharacterDecoding kGba256Decoding{8, UnpackWord<kBgr555>, DecodeIndexBytes};

// BGR555 words carry no alpha, so every decoded pixel is made opaque, in line with
// storesAlpha=false below.
uint32_t OpaqueBgr555(uint32_t word) {
    return 0xFF000000u | UnpackWord<kBgr555>(word);
}

constexpr BitmapDecoding kGba32768Decoding =
    DirectColorDecoding(PackBgr555, OpaqueBgr555, /*storesAlpha=*/false);

}  // namespace

constexpr CharacterDescription kGba16Format{
    {kGba16, kGba16Decoding, GbaMap("GBA 16 Color map data", 4)}};
constexpr CharacterDescription kGba256Format{
    {kGba256, kGba256Decoding, GbaMap("GBA 256 Color map data", 0)}};
constexpr BitmapDescription kGba32768Format{{kGba32768, kGba32768Decoding}};

}  // namespace pixmill
