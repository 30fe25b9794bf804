// Reading the console and board formats back, by the same two shapes they are written in:
// characters and bitmaps. A format's decoding facts sit beside its row of conversion facts
// (the palette's colour words turned back into colours, the stored index width, how a
// character's bytes or a bitmap value turn back into pixels); the procedures below read
// either kind with them: the binary main file with its palette side files, or the C text
// with its header lines and arrays.
#pragma once

#include <cstdint>
#include <span>

#include "base/ColorWords.h"
#include "base/Status.h"
#include "formats/console/ConsoleFormat.h"

namespace pixmill {

class CDecodeJob;
class CLossReport;
class CTextScanner;
struct CLossInput;

struct CharacterDecoding {
    int indexBits;         // bits of each stored colour index: 2, 4 or 8
    ColorUnpacker unpack;  // the palette's colour words back to colours
    // The 64 indexes of a character, row by row, from its bytes.
    void (*decode)(std::span<const uint8_t> bytes, std::span<uint8_t> indexes);
};

// Inverses of the character encoders' building blocks.
void DecodePlaneRows(std::span<const uint8_t> bytes, int planes, std::span<uint8_t> indexes);
void DecodeNibblePairs(std::span<const uint8_t> bytes, bool leftHigh, std::span<uint8_t> indexes);
void DecodeIndexBytes(std::span<const uint8_t> bytes, std::span<uint8_t> indexes);

// The same as character decoders of a format row.
template <int Planes>
void DecodePlanes(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodePlaneRows(bytes, Planes, indexes);
}
template <bool LeftHigh>
void DecodePairs(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodeNibblePairs(bytes, LeftHigh, indexes);
}

// The header lines of a C file: "<lead><title>", "<lead><name>", "<lead>W x H dot", the
// size 1 to 32768 each way.
Status ReadTextHeader(CTextScanner& scanner, const CHeaderStyle& header, std::string_view title,
                      int64_t& width, int64_t& height);

// A picture with a colour table holding the stored palette; binary needs --width. With a
// map (the job's tile options name one) the characters are placed as its cells say.
Status DecodeCharacters(CDecodeJob& job, const CharacterFormat& format,
                        const CharacterDecoding& decoding, const TileMapFacts& map);
// Cut columns and rows, index bits not stored, palette colours the colour words round.
void CheckCharacterLoss(const CLossInput& input, const CharacterFormat& format,
                        const CharacterDecoding& decoding, CLossReport& report);

struct BitmapDecoding {
    // Indexed bitmaps: one unpacker for each of the format's palettes, and the palette
    // whose colours the picture gets (the most precise one).
    std::span<const ColorUnpacker> unpackers;
    int colorPalette;
    // Direct colour: the value a colour becomes (transparency aside), and the colour a
    // value shows, 0xAARRGGBB, alpha 0xFF where the format stores none.
    uint32_t (*colorValue)(uint32_t color);
    uint32_t (*valueColor)(uint32_t value);
    bool storesAlpha;  // a 32-bit picture and a grey mask of the alpha
};

// The decoding of a direct-colour bitmap, which has no palettes.
constexpr BitmapDecoding DirectColorDecoding(uint32_t (*colorValue)(uint32_t color),
                                             uint32_t (*valueColor)(uint32_t value),
                                             bool storesAlpha) {
    return {.unpackers = {},
            .colorPalette = 0,
            .colorValue = colorValue,
            .valueColor = valueColor,
            .storesAlpha = storesAlpha};
}

// Indexed formats give a picture with a colour table, direct ones 24 or 32 bits; binary
// needs --width.
Status DecodeBitmap(CDecodeJob& job, const BitmapFormat& format, const BitmapDecoding& decoding);
// Cut columns of pixel pairs, index bits not stored, colours not stored exactly.
void CheckBitmapLoss(const CLossInput& input, const BitmapFormat& format,
                     const BitmapDecoding& decoding, CLossReport& report);

}  // namespace pixmill
