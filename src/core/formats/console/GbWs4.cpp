#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// The two formats differ only in their title and colour words.
constexpr CharacterFormat FourColorFormat(std::string_view title, ColorPacker pack) {
    return {.title = title,
            .palette = WordPalette(pack, /*braceOnSameLine=*/false, /*perLine=*/4),
            .dataType = "unsigned char",
            .dataBraceOnSameLine = false,
            .characterBytes = 16,
            .encode = EncodePlanes<2>};
}

constexpr CharacterFormat kGb4 = FourColorFormat("GB 4 Color picture data", PackBgr555);
constexpr CharacterFormat kWs4 = FourColorFormat("WS 4 Color picture data", PackRgb444);

// GB: the character number's low byte in the map; the attribute byte beside it holds
// the palette bank (bits 0-2), the second bank (bit 3) and the mirror bits (5, 6), here
// as the entry's high byte.
constexpr TileMapFacts kGb4Map{.title = "GB 4 Color map data",
                               .characterLimit = 512,
                               .numberBits = 8,
                               .bankBit = 8 + 3,
                               .flipXBit = 8 + 5,
                               .flipYBit = 8 + 6,
                               .paletteShift = 8,
                               .paletteBits = 3,
                               .entryBytes = 1,
                               .attributeFile = true,
                               .cType = "unsigned char",
                               .braceOnSameLine = false};
// WS: 16-bit words, number bits 0-8, palette bank 9-12, second bank 13, mirrors 14, 15.
constexpr TileMapFacts kWs4Map = WsMap("WS 4 Color map data", "unsigned short", false);

constexpr CharacterDecoding kGb4Decoding{2, UnpackWord<kBgr555>, DecodePlanes<2>};
constexpr CharacterDecoding kWs4Decoding{2, UnpackWord<kRgb444>, DecodePlanes<2>};

}  // namespace

constexpr CharacterDescription kGb4Format{{kGb4, kGb4Decoding, kGb4Map}};
constexpr CharacterDescription kWs4Format{{kWs4, kWs4Decoding, kWs4Map}};

}  // namespace pixmill
