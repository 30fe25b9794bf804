// The console and board formats, each one constant description: the facts of its shape
// (characters or bitmaps) for writing and for reading back, which the shape's procedures
// run from. The FC format, whose palette is a fixed table of its own, is in Fc4.h.
#pragma once

#include "base/FormatTable.h"
#include "formats/console/ConsoleDecode.h"
#include "formats/console/ConsoleFormat.h"

namespace pixmill {

struct CharacterFacts {
    CharacterFormat encoding;
    CharacterDecoding decoding;
    TileMapFacts map;  // what the target's map entry holds
};

struct BitmapFacts {
    BitmapFormat encoding;
    BitmapDecoding decoding;
};

// The WS map: 16-bit words, number bits 0-8, palette bank 9-12, second bank 13 (numbers
// 512 and up), left-right mirror 14, top-bottom mirror 15.
constexpr TileMapFacts WsMap(std::string_view title, std::string_view cType, bool braceOnSameLine) {
    return {.title = title,
            .characterLimit = 1024,
            .numberBits = 9,
            .bankBit = 13,
            .flipXBit = 14,
            .flipYBit = 15,
            .paletteShift = 9,
            .paletteBits = 4,
            .entryBytes = 2,
            .attributeFile = false,
            .cType = cType,
            .braceOnSameLine = braceOnSameLine};
}

void WriteFormat(CConversionJob& job, const CharacterFacts& facts);
Status ReadFormat(CDecodeJob& job, const CharacterFacts& facts);
void CheckFormatLoss(const CLossInput& input, const CharacterFacts& facts, CLossReport& report);

// The binary kind writes the palette side files before the main file; C holds them all.
std::vector<std::string> FormatFiles(const CharacterFacts& facts, FileKind kind,
                                     std::string_view outPath);

void WriteFormat(CConversionJob& job, const BitmapFacts& facts);
Status ReadFormat(CDecodeJob& job, const BitmapFacts& facts);
void CheckFormatLoss(const CLossInput& input, const BitmapFacts& facts, CLossReport& report);
std::vector<std::string> FormatFiles(const BitmapFacts& facts, FileKind kind,
                                     std::string_view outPath);

using CharacterDescription = FamilyFormat<CharacterFacts>;
using BitmapDescription = FamilyFormat<BitmapFacts>;

// GbWs4.cpp: 2 bits per pixel, each pixel row as its plane-0 byte then its plane-1 byte.
extern const CharacterDescription kGb4Format;
extern const CharacterDescription kWs4Format;
// Ws16.cpp: 4 bits per pixel as four plane bytes a row, or two pixels to a byte.
extern const CharacterDescription kWs16PlaneFormat;
extern const CharacterDescription kWs16PackedFormat;
// Gba.cpp: characters of 4 or 8 bits per pixel, and a bitmap of BGR555 words.
extern const CharacterDescription kGba16Format;
extern const CharacterDescription kGba256Format;
extern const BitmapDescription kGba32768Format;
// Ps2.cpp: bitmaps of indexes with two palettes, or of 16- and 32-bit colours.
extern const BitmapDescription kPs2Color16Format;
extern const BitmapDescription kPs2Color256Format;
extern const BitmapDescription kPs2Color32768Format;
extern const BitmapDescription kPs2FullColorFormat;
// TinyScreen.cpp: one colour value per pixel, no palette.
extern const BitmapDescription kTinyScreen256Format;
extern const BitmapDescription kTinyScreen65536Format;
extern const BitmapDescription kPyBadge65536Format;

}  // namespace pixmill
