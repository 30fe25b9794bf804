/*
 * Defines the WS planar and packed 16-colour character formats as constant descriptions. Each one
 * pairs an encoding with a decoding and its map facts. The encoding carries a title, a palette of
 * 12-bit RGB words written eight to a line, and 32 bytes per character. The decoding unpacks the
 * same colour words and the same pixel layout. The shared factory keeps the two formats identical
 * except in title, brace placement and pixel packing.
 */
#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// The two formats differ in their title, the placing of the arrays' braces and how a
// character's pixels are stored.
constexpr CharacterFormat Ws16Format(std::string_view title, bool braceOnSameLine,
                                     void (*encode)(const CCell&, std::span<uint8_t>)) {
    return {.title = title,
            .palette = WordPalette(PackRgb444, braceOnSameLine, /*perLine=*/8),
            .dataType = "const unsigned char",
            .dataBraceOnSameLine = braceOnSameLine,
            .characterBytes = 32,
            .encode = encode};
}

constexpr CharacterFormat kWs16Plane =
    Ws16Format("WS Plain 16 Color picture data", false, EncodePlanes<4>);
// The packed kind puts two pixels in each byte, the left one in the high nibble. The decoding
// below must use the same nibble order so that read-back pixels land in their columns.
constexpr CharacterFormat kWs16Packed =
    Ws16Format("WS Packed Pixel 16 Color picture data", true, EncodePairs</*leftHigh=*/true>);

constexpr TileMapFacts kWs16PlaneMap =
    WsMap("WS Plain 16 Color map data", "const unsigned short", false);
constexpr TileMapFacts kWs16PackedMap =
    WsMap("WS Packed Pixel 16 Color map data", "const unsigned short", true);

constexpr CharacterDecoding kWs16PlaneDecoding{4, UnpackWord<kRgb444>, DecodePlanes<4>};
constexpr CharacterDecoding kWs16PackedDecoding{4, UnpackWord<kRgb444>,
                                                DecodePairs</*leftHigh=*/true>};

}  // namespace

constexpr CharacterDescription kWs16PlaneFormat{{kWs16Plane, kWs16PlaneDecoding, kWs16PlaneMap}};
constexpr CharacterDescription kWs16PackedFormat{
    {kWs16Packed, kWs16PackedDecoding, kWs16PackedMap}};

}  // namespace pixmill
