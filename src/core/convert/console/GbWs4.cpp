/*
 * Binds the GB and WS 4-colour conversions to the shared character converter. Both store 16-byte
 * characters made of two bit planes per pixel row. They differ only in the title line and in how
 * palette colours are packed into 2-byte words.
 */
#include "convert/console/GbWs4.h"

#include "convert/console/ConsoleFormat.h"

namespace pixmill {

namespace {

void EncodeTwoPlanes(const CCell& cell, std::span<uint8_t> bytes) {
    EncodePlaneRows(cell, 2, bytes);
}

// The two formats differ only in their title and colour words.
constexpr CharacterFormat FourColorFormat(std::string_view title, ColorPacker pack) {
    // Both palettes open their braces on the next line and hold four words to a line; the data
    // array does the same.
    return {.title = title,
            .palette = {.pack = pack,
                        .wordBytes = 2,
                        .sideExtension = ".pal",
                        .cType = "const unsigned short",
                        .cName = "Palet",
                        .braceOnSameLine = false,
                        .perLine = 4},
            .dataType = "unsigned char",
            .dataBraceOnSameLine = false,
            .characterBytes = 16,
            .encode = EncodeTwoPlanes};
}

// GB colours pack as BGR555 and WS colours as 12-bit RGB, matching the decoder's UnpackBgr555 and
// UnpackRgb444.
constexpr CharacterFormat kGb4 = FourColorFormat("GB 4 Color picture data", PackBgr555);
constexpr CharacterFormat kWs4 = FourColorFormat("WS 4 Color picture data", PackRgb444);

}  // namespace

void ConvertGb4(CConversionJob& job) {
    ConvertCharacters(job, kGb4);
}

void ConvertWs4(CConversionJob& job) {
    ConvertCharacters(job, kWs4);
}

}  // namespace pixmill
