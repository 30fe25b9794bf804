/*
 * Describes three GBA picture formats for the shared converters and gives each one entry point.
 * The 16- and 256-colour formats go through the character converter and share one BGR555 palette
 * table. The 32768-colour format goes through the bitmap converter, with one packed colour word
 * per pixel and no palette.
 */
#include "convert/console/Gba.h"

#include "convert/console/ConsoleFormat.h"

namespace pixmill {

namespace {

// Packs two pixels into each byte with the left pixel in the low nibble, so a character's 64
// pixels take 32 bytes.
void EncodeLeftPixelLow(const CCell& cell, std::span<uint8_t> bytes) {
    EncodeNibblePairs(cell, /*leftHigh=*/false, bytes);
}

// Shared by both character formats: eight 2-byte colour words to a line, with the brace on the
// declaration line.
constexpr PaletteTable kGbaPalette{.pack = PackBgr555,
                                   .wordBytes = 2,
                                   .sideExtension = ".pal",
                                   .cType = "const unsigned short",
                                   .cName = "Palet",
                                   .braceOnSameLine = true,
                                   .perLine = 8};

// characterBytes follows the packing: 64 pixels at 4 bits each are 32 bytes.
constexpr CharacterFormat kGba16{.title = "GBA 16 Color picture data",
                                 .palette = kGbaPalette,
                                 .dataType = "unsigned char",
                                 .dataBraceOnSameLine = true,
                                 .characterBytes = 32,
                                 .encode = EncodeLeftPixelLow};

// One index byte per pixel, so 64 bytes per character.
constexpr CharacterFormat kGba256{.title = "GBA 256 Color picture data",
                                  .palette = kGbaPalette,
                                  .dataType = "unsigned char",
                                  .dataBraceOnSameLine = true,
                                  .characterBytes = 64,
                                  .encode = EncodeIndexBytes};

// The palette list is empty because each pixel carries its own colour. Each value is four hex
// digits, eight to a line, and 2 bytes in binary.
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

}  // namespace

void ConvertGba16(CConversionJob& job) {
    ConvertCharacters(job, kGba16);
}

void ConvertGba256(CConversionJob& job) {
    ConvertCharacters(job, kGba256);
}

void ConvertGba32768(CConversionJob& job) {
    ConvertBitmap(job, kGba32768);
}

}  // namespace pixmill
