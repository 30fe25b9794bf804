/*
 * Reads a picture's colour table, packs each colour with a format's packer, and writes the packed
 * words as little-endian bytes in a side file or as a C array through the value-list writer; both
 * writers pack through PackColors.
 */
#include "convert/Palette.h"

#include <string>

#include "base/CSourceText.h"
#include "base/ValueList.h"
#include "convert/ConversionJob.h"
#include "convert/DataOutput.h"
#include "picture/DibAccess.h"

namespace pixmill {

std::vector<uint32_t> ReadPaletteColors(const CDibAccess& picture, int colors) {
    // The vector has the table's full count, so entries at or past `colors` keep their 0.
    std::vector<uint32_t> palette(static_cast<size_t>(picture.GetColorCount()), 0);
    for (int i = 0; i < picture.GetColorCount() && i < colors; ++i) {
        palette[static_cast<size_t>(i)] = picture.GetPaletteColor(i);
    }
    return palette;
}

std::vector<uint32_t> PackColors(std::span<const uint32_t> colors, ColorPacker pack) {
    std::vector<uint32_t> words;
    words.reserve(colors.size());
    for (const uint32_t color : colors) {
        words.push_back(pack(color));
    }
    return words;
}

void WritePaletteSideFile(CConversionJob& job, const PaletteTable& table,
                          std::span<const uint32_t> colors) {
    std::vector<uint8_t> bytes;
    for (const uint32_t word : PackColors(colors, table.pack)) {
        AppendLittleEndian(bytes, word, table.wordBytes);
    }
    job.WriteSideFile(table.sideExtension, bytes, /*keepOnCancel=*/false);
}

void WritePaletteArray(CRawFile& file, const PaletteTable& table,
                       std::span<const uint32_t> colors) {
    std::string opening;
    AppendCArrayOpening(opening, table.cType, table.cName,
                        CArraySizeSpaced(static_cast<long long>(colors.size())),
                        table.braceOnSameLine);
    file.WriteText(opening);
    // Each word is printed with two hexadecimal digits per byte, four for a 2-byte word.
    CValueListWriter list(file, {.digits = 2 * table.wordBytes, .perLine = table.perLine});
    list.Values(PackColors(colors, table.pack));
    list.Finish("};\n\n");
}

}  // namespace pixmill
