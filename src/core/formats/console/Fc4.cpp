/*
 * Writes the FC's 4-colour characters. Each of the picture's first four colours becomes the number
 * of its nearest entry in the fixed 64-colour table, and each 8 x 8 cell becomes 16 bytes: the
 * eight plane-0 row bytes, then the eight plane-1 row bytes. Convert first checks the picture and
 * builds the character run. In the binary kind it then writes the 32-byte palette side file before
 * the main file; in C it writes a header with the palette array and the data array's opening, one
 * commented block per character, and a closing brace. FcDecodeColor turns a number back into a
 * colour.
 */
#include "formats/console/Fc4.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "base/Names.h"
#include "base/TextFormat.h"
#include "convert/CellWalker.h"
#include "convert/CharacterRun.h"
#include "convert/ConversionJob.h"
#include "formats/console/ConsoleFormat.h"

namespace pixmill {

// The FC's 64 colours as alpha, red, green, blue. Its black entries hold blue 1 and its
// white holds blue 254, so pure black is caught before the search (see FcNumberOf).
// clang-format off
const ArgbEntry FcPaletteTable[kFcPaletteCount] = {
    {255, 120, 120, 120}, {255,  32,   0, 176}, {255,  40,   0, 184}, {255,  96,  16, 160},
    {255, 152,  32, 120}, {255, 176,  16,  48}, {255, 160,  48,   0}, {255, 120,  64,   0},
    {255,  72,  88,   0}, {255,  56, 104,   0}, {255,  56, 108,   0}, {255,  48,  96,  64},
    {255,  48,  80, 128}, {255,   0,   0,   1}, {255,   0,   0,   1}, {255,   0,   0,   1},
    {255, 176, 176, 176}, {255,  64,  96, 248}, {255,  64,  64, 255}, {255, 144,  64, 240},
    {255, 216,  64, 192}, {255, 216,  64,  96}, {255, 224,  80,   0}, {255, 192, 112,   0},
    {255, 136, 136,   0}, {255,  80, 160,   0}, {255,  72, 168,  16}, {255,  72, 160, 104},
    {255,  64, 144, 192}, {255,   0,   0,   1}, {255,   0,   0,   1}, {255,   0,   0,   1},
    {255, 232, 232, 232}, {255,  96, 160, 255}, {255,  80, 128, 255}, {255, 160, 112, 255},
    {255, 240,  96, 255}, {255, 255,  96, 176}, {255, 255, 120,  48}, {255, 255, 160,   0},
    {255, 232, 208,  32}, {255, 252, 232,   0}, {255, 112, 240,  64}, {255, 112, 224, 144},
    {255,  96, 208, 224}, {255, 120, 120, 120}, {255,   0,   0,   1}, {255,   0,   0,   1},
    {255, 255, 255, 254}, {255, 144, 208, 255}, {255, 160, 184, 255}, {255, 192, 176, 255},
    {255, 224, 176, 255}, {255, 255, 184, 232}, {255, 255, 200, 184}, {255, 255, 216, 160},
    {255, 255, 240, 144}, {255, 200, 240, 128}, {255, 160, 240, 160}, {255, 160, 255, 200},
    {255, 160, 255, 240}, {255, 160, 160, 160}, {255,   0,   0,   1}, {255,   0,   0,   1},
};
// clang-format on

namespace {

// FcNumberOf returns this number for any colour whose red, green and blue are all zero.
constexpr uint8_t kFcBlack = 0x0F;
// C text is handed to the file in pieces of about this size.
constexpr size_t kTextPiece = 512 * 1024;
// Also passed as the already declared name when the data array's identifier is chosen.
constexpr std::string_view kPaletteArray = "Palet";
// The array size is a count of bytes in an int: at most one 16-byte character per 64
// pixels of the largest picture.
static_assert(kMaxPixels / 64 * kFcCharacterBytes <= INT32_MAX);

// The whole C opening is built here: the three comment lines, an empty line, the four-byte palette
// array, and the data array's opening, where `arraySize` is a count of bytes.
std::string CHeader(const CConversionJob& job, const std::array<uint8_t, 4>& palette,
                    int arraySize) {
    std::string text = "// FC 4 Color picture data\n// ";
    text += job.CommentName();
    text += "\n// ";
    AppendDecimal(text, job.Width());
    text += " x ";
    AppendDecimal(text, job.Height());
    text += " dot\n\nunsigned char Palet[ 4 ] =\n{\n";
    AppendCByteLine(text, palette);
    text += "};\n\nunsigned char ";
    const std::string_view declared[] = {kPaletteArray};
    text += job.Identifier(declared);
    text += '[';
    AppendDecimal(text, arraySize);
    text += "] =\n{\n";
    return text;
}

// Writes the character's number comment, then its 16 bytes as two lines of 8, with the plane-0 row
// bytes first.
void AppendCCharacter(std::string& text, int number, const std::array<uint8_t, 16>& bytes) {
    text += "\t// Character no.";
    AppendDecimal(text, number);
    text += '\n';
    AppendCByteLine(text, std::span(bytes).first(8));
    AppendCByteLine(text, std::span(bytes).subspan(8));
}

// The table's entry for an FC colour number (its low 6 bits) as 0x00RRGGBB.
uint32_t FcTableColor(int number) {
    // Masking with 0x3F keeps every number inside the 64 entries, so a stored number such as 0x4F
    // reads entry 0x0F.
    const ArgbEntry& entry = FcPaletteTable[number & 0x3F];
    return static_cast<uint32_t>(entry.red << 16 | entry.green << 8 | entry.blue);
}

}  // namespace

uint8_t FcNumberOf(uint32_t color) {
    // Alpha is ignored: only the low 24 bits are compared, and the search runs with alpha 255, the
    // alpha of every table entry.
    if ((color & 0xFFFFFF) == 0) return kFcBlack;
    const int nearest = FindNearestColor(255, (color >> 16) & 0xFF, (color >> 8) & 0xFF,
                                         color & 0xFF, FcPaletteTable, kFcPaletteCount);
    return static_cast<uint8_t>(nearest);
}

uint32_t FcDecodeColor(int number) {
    const uint32_t stored = FcTableColor(number);
    // The colour the table's marks stand for: black for blue 1, white for blue 254.
    uint32_t meant = stored;
    if (stored == 0x000001) meant = 0x000000;
    if (stored == 0xFFFFFE) meant = 0xFFFFFF;
    // The meant colour is preferred when it converts back to the same number, so a file that is
    // read back encodes again to that number. For example, 0x0F stores 0x000001, meant becomes
    // black, and FcNumberOf(black) is 0x0F, so black is returned.
    if (FcNumberOf(meant) == (number & 0x3F)) return meant;
    if (FcNumberOf(stored) == (number & 0x3F)) return stored;
    // The entry repeats another's colour: no colour converts back to it.
    return meant;
}

std::array<uint8_t, 4> MakeFcPalette(const CDibAccess& picture) {
    std::array<uint8_t, 4> palette{};
    // Only the first four colour-table entries are used, one for each value a 2-bit index can
    // hold.
    for (int i = 0; i < 4; ++i) {
        palette[static_cast<size_t>(i)] = FcNumberOf(picture.GetPaletteColor(i));
    }
    return palette;
}

std::array<uint8_t, 16> MakeFcCharacter(const CCell& cell) {
    std::array<uint8_t, 16> bytes{};
    for (int j = 0; j < 8; ++j) {
        unsigned plane0 = 0;
        unsigned plane1 = 0;
        for (const uint8_t index : cell.IndexRow(j)) {
            // Each pixel is shifted in from the right, so the leftmost pixel ends in bit 7 and
            // index bits above bit 1 are dropped. For example, indexes 3,0,0,0,0,0,0,1 give a
            // plane-0 byte of 0x81 and a plane-1 byte of 0x80.
            plane0 = 2 * plane0 + (index & 1);
            plane1 = 2 * plane1 + ((index >> 1) & 1);
        }
        bytes[j] = static_cast<uint8_t>(plane0);
        bytes[8 + j] = static_cast<uint8_t>(plane1);
    }
    return bytes;
}

constexpr FcFormat kFc4Format{};

// The map entries are single bytes holding an 8-bit character number, with at most 256 characters
// and no palette bits.
constexpr TileMapFacts kFcMap{.title = "FC 4 Color map data",
                              .characterLimit = 256,
                              .numberBits = 8,
                              .bankBit = -1,
                              .flipXBit = -1,
                              .flipYBit = -1,
                              .paletteShift = 0,
                              .paletteBits = 0,
                              .entryBytes = 1,
                              .attributeFile = false,
                              .cType = "unsigned char",
                              .braceOnSameLine = false};

const TileMapFacts* FcFormat::TileMap() const {
    return &kFcMap;
}

void FcFormat::Convert(CConversionJob& job) const {
    if (!RequireIndexedCharacters(job)) return;
    // The mapping keeps 2 bits of each index, matching the two planes that MakeFcCharacter stores.
    CCharacterRun run(job, {kFcMap, 2});
    if (run.Refused()) return;
    const std::array<uint8_t, 4> palette = MakeFcPalette(job.Picture());
    const bool cSource = job.Kind() == FileKind::C;

    // The side file repeats the four palette numbers eight times to fill 32 bytes. It is written
    // before the main file is created and is kept if the conversion is cancelled.
    if (!cSource) {
        std::array<uint8_t, 32> dat{};
        for (size_t i = 0; i < dat.size(); ++i) {
            dat[i] = palette[i % 4];
        }
        job.WriteSideFile(kFcPaletteExtension, dat, /*keepOnCancel=*/true);
    }
    CRawFile& out = job.CreateMain();
    if (cSource) {
        // The size is run.Count() characters of kFcCharacterBytes each; the static_assert above
        // keeps this product within an int.
        out.WriteText(CHeader(job, palette, static_cast<int>(run.Count()) * kFcCharacterBytes));
    }

    std::string text;
    run.ForEach([&](const CCell& cell, int64_t number) {
        const std::array<uint8_t, 16> bytes = MakeFcCharacter(cell);
        if (cSource) {
            AppendCCharacter(text, static_cast<int>(number), bytes);
            // Text goes to the file in pieces of at least kTextPiece bytes, so the buffer stays
            // near that size however many characters there are.
            if (text.size() >= kTextPiece) {
                out.WriteText(text);
                text.clear();
            }
        } else {
            out.Write(bytes.data(), bytes.size());
        }
    });
    // The last partial piece goes out together with the closing brace.
    if (cSource) {
        text += "};\n";
        out.WriteText(text);
    }
    run.Finish();
}

// The paths are listed in the order Convert writes them: the palette side file before the main
// file in the binary kind, and only the main file in C.
std::vector<std::string> FcFormat::Files(FileKind kind, std::string_view outPath) const {
    if (kind == FileKind::C) return {std::string(outPath)};
    return {SidePath(outPath, kFcPaletteExtension), std::string(outPath)};
}

}  // namespace pixmill
