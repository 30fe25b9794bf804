/*
 * Decodes console graphics formats, stored as binary or C text, into pictures, and reports what
 * encoding a picture to them would lose. ReadStored fills a StoredData. From binary it takes the
 * main file's little-endian values and palette side files; from C text it takes the comment
 * header, the palette arrays and the data array. DecodeCharacters turns 8 x 8 characters into an
 * indexed picture, placed in rows or by a tile map. DecodeBitmap unpacks index values into an
 * indexed picture or colour values into a colour picture with an optional alpha mask. The loss
 * checks pack each palette colour and unpack it again to find inexact ones.
 */
#include "formats/console/ConsoleDecode.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "base/TextFormat.h"
#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/console/MapDecode.h"
#include "picture/DibAccess.h"

namespace pixmill {

namespace {

// Characters are always 8 x 8, so each holds 64 pixel codes.
constexpr int kCharacterSize = 8;
constexpr int kCharacterPixels = kCharacterSize * kCharacterSize;
// Character C text starts each header line with "// ".
constexpr CHeaderStyle kCharacterHeader{"// ", true};
// Shared bound for binary and text palettes, matching the largest indexed picture palette.
constexpr size_t kMaxPaletteColors = 256;

// How a format stores its data values: bytes each in the binary kind, hexadecimal digits
// each in C (the PS2 indexed arrays hold byte values in an array of shorts).
struct ValueShape {
    int binaryBytes;
    // ReadText limits each C data value to LargestValue(digits / 2), so 2 digits allow values up
    // to 0xFF.
    int digits;
};

// Everything a main file (and its side files) holds, before the shape lays it out.
struct StoredData {
    // Filled by job.ResolveWidth from the stated width in C text, or with no stated width for
    // binary.
    int width = 0;
    std::optional<int> height;  // stated by the C text; the binary kind leaves it to the data
    // One vector per palette table, in table order, so palettes[i] pairs with the format's i-th
    // table and unpacker.
    std::vector<std::vector<uint32_t>> palettes;
    std::vector<uint32_t> values;
    // Both stay 0 for binary input, which has no data array.
    int64_t declaredSize = 0;  // of the C data array
    int dataLine = 0;          // where the C data array starts
};

// Four or more bytes give all ones directly, because 1u << 32 would be undefined. Two bytes give
// 0xFFFF.
uint32_t LargestValue(int bytes) {
    return bytes >= 4 ? 0xFFFFFFFFu : (1u << (8 * bytes)) - 1;
}

// Rejects an empty palette and one longer than 256 colours, naming the source in the message.
Status CheckPaletteSize(const CDecodeJob& job, std::string_view what, size_t colors) {
    if (colors == 0) return job.Error(std::string(what) + " holds no colour");
    if (colors > kMaxPaletteColors) {
        return job.Error(std::string(what) + " holds " + std::to_string(colors) +
                         " colours; a picture holds at most 256");
    }
    return Status::Ok();
}

// Values of `bytes` bytes each, low byte first.
std::vector<uint32_t> LittleEndianValues(std::span<const uint8_t> data, int bytes) {
    // Integer division drops any trailing partial value, so callers check divisibility first.
    std::vector<uint32_t> values(data.size() / static_cast<size_t>(bytes));
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t value = 0;
        // Reads from the top byte down so that the first byte ends up lowest. With bytes {0x34,
        // 0x12} and bytes = 2, the value is 0x1234.
        for (int b = bytes - 1; b >= 0; --b) {
            value = value << 8 | data[i * static_cast<size_t>(bytes) + static_cast<size_t>(b)];
        }
        values[i] = value;
    }
    return values;
}

// Reads the side file named by the table's extension, requires its length to be a multiple of the
// word size, and then checks the colour count.
Status ReadBinaryPalette(CDecodeJob& job, const PaletteTable& table, std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    if (Status status = job.ReadSideFile(table.sideExtension, bytes); !status) return status;
    const std::string what = "the " + std::string(table.sideExtension) + " palette";
    if (bytes.size() % static_cast<size_t>(table.wordBytes) != 0) {
        return job.Error(what + " is not a whole number of " + std::to_string(table.wordBytes) +
                         "-byte colour words");
    }
    words = LittleEndianValues(bytes, table.wordBytes);
    return CheckPaletteSize(job, what, words.size());
}

// Palettes are read before the main data, each from its own side file. No height is set, so
// ResolveHeight derives it from the value count.
Status ReadBinary(CDecodeJob& job, std::span<const PaletteTable> tables, ValueShape shape,
                  StoredData& data) {
    for (const PaletteTable& table : tables) {
        // Appending first and then filling keeps each palette at the same position as its table.
        if (Status status = ReadBinaryPalette(job, table, data.palettes.emplace_back()); !status) {
            return status;
        }
    }
    if (job.Main().size() % static_cast<size_t>(shape.binaryBytes) != 0) {
        return job.Error("the data is not a whole number of " + std::to_string(shape.binaryBytes) +
                         "-byte values");
    }
    data.values = LittleEndianValues(job.Main(), shape.binaryBytes);
    return job.ResolveWidth(std::nullopt, data.width);
}

// The rest of the line must be empty.
Status ExpectLineEnd(CTextScanner& scanner) {
    // Accepts both CRLF and LF line endings.
    if (scanner.Accept("\r\n") || scanner.Accept("\n")) return Status::Ok();
    return scanner.Expected("the end of the line");
}

}  // namespace

// Expects three header lines: the lead and title, then a lead whose remaining text is skipped,
// then "lead W x H dot". Both sizes must be 1 to kMaxDimension. The scanner is left at the start
// of the next line.
Status ReadTextHeader(CTextScanner& scanner, const CHeaderStyle& header, std::string_view title,
                      int64_t& width, int64_t& height) {
    if (Status status = scanner.Expect(std::string(header.lead) + std::string(title)); !status) {
        return status;
    }
    if (Status status = ExpectLineEnd(scanner); !status) return status;
    if (Status status = scanner.Expect(header.lead); !status) return status;
    // The second header line's content is not checked.
    scanner.ReadLine();
    if (Status status = scanner.Expect(header.lead); !status) return status;
    if (Status status = scanner.ReadNumber(width); !status) return status;
    if (Status status = scanner.Expect(" x "); !status) return status;
    if (Status status = scanner.ReadNumber(height); !status) return status;
    if (Status status = scanner.Expect(" dot"); !status) return status;
    if (width < 1 || height < 1 || width > kMaxDimension || height > kMaxDimension) {
        return scanner.Error("the picture size must be 1 to 32768 dots each way");
    }
    return ExpectLineEnd(scanner);
}

namespace {

// "IN: line N: message".
Status LineError(const CDecodeJob& job, int line, const std::string& message) {
    return job.Error("line " + std::to_string(line) + ": " + message);
}

// The array must carry the table's C name, declare exactly as many values as it holds, and hold 1
// to 256 values. ReadCArray limits each value to the table's word width.
Status ReadTextPalette(const CDecodeJob& job, CTextScanner& scanner, const PaletteTable& table,
                       std::vector<uint32_t>& words) {
    CArrayText array;
    if (Status status = ReadCArray(scanner, array, LargestValue(table.wordBytes)); !status) {
        return status;
    }
    const std::string what = "array " + std::string(table.cName);
    if (array.name != table.cName) {
        return LineError(job, array.line, "expected the " + what + ", not " + array.name);
    }
    if (array.declaredSize != static_cast<int64_t>(array.values.size())) {
        return LineError(job, array.line,
                         what + " declares " + std::to_string(array.declaredSize) +
                             " values but holds " + std::to_string(array.values.size()));
    }
    if (array.values.empty() || array.values.size() > kMaxPaletteColors) {
        return LineError(job, array.line, what + " must hold 1 to 256 colours");
    }
    words.assign(array.values.begin(), array.values.end());
    return Status::Ok();
}

// Reads in fixed order: header, palette arrays in table order, data array, and then only
// whitespace to the end. The stated height is kept so that ResolveHeight can check the data
// against it.
Status ReadText(CDecodeJob& job, const CHeaderStyle& header, std::string_view title,
                std::span<const PaletteTable> tables, ValueShape shape, StoredData& data) {
    CTextScanner scanner(job.MainText(), job.InPath());
    int64_t width = 0;
    int64_t height = 0;
    if (Status status = ReadTextHeader(scanner, header, title, width, height); !status) {
        return status;
    }
    for (const PaletteTable& table : tables) {
        if (Status status = ReadTextPalette(job, scanner, table, data.palettes.emplace_back());
            !status) {
            return status;
        }
    }
    CArrayText array;
    if (Status status = ReadCArray(scanner, array, LargestValue(shape.digits / 2)); !status) {
        return status;
    }
    scanner.SkipSpace();
    // Anything after the data array, other than whitespace, is an error.
    if (!scanner.AtEnd()) return scanner.Expected("the end of the file");
    data.values.assign(array.values.begin(), array.values.end());
    data.declaredSize = array.declaredSize;
    data.dataLine = array.line;
    // The header check keeps the height within kMaxDimension, so the narrowing to int keeps its
    // value.
    data.height = static_cast<int>(height);
    return job.ResolveWidth(static_cast<int>(width), data.width);
}

Status ReadStored(CDecodeJob& job, const CHeaderStyle& header, std::string_view title,
                  std::span<const PaletteTable> tables, ValueShape shape, StoredData& data) {
    // Only the C kind is read as text; every other kind is read as binary.
    if (job.Kind() == FileKind::C) return ReadText(job, header, title, tables, shape, data);
    return ReadBinary(job, tables, shape, data);
}

// "IN: line N: message" about the C data array.
Status DataError(const CDecodeJob& job, const StoredData& data, const std::string& message) {
    return LineError(job, data.dataLine, message);
}

// The picture's height from whole rows of `rowUnits` units (characters or values) when
// the data does not state it; a stated height must match the units held exactly.
Status ResolveHeight(const CDecodeJob& job, const StoredData& data, size_t units, size_t rowUnits,
                     int unitHeight, std::string_view unitName, int& height) {
    if (data.height) {
        const size_t expected = rowUnits * static_cast<size_t>(*data.height / unitHeight);
        if (units != expected || expected == 0) {
            return DataError(job, data,
                             "the data holds " +
                                 CountText(units, unitName, std::string(unitName) + "s") + "; a " +
                                 std::to_string(data.width) + " x " + std::to_string(*data.height) +
                                 " dot picture holds " + std::to_string(expected));
        }
        height = *data.height;
        return Status::Ok();
    }
    // The empty and partial-row checks apply only when no height was stated; a stated height is
    // fully covered by the exact-count check above.
    if (units == 0) return job.Error("the data holds no " + std::string(unitName));
    if (units % rowUnits != 0) {
        return job.Error(CountText(units, unitName, std::string(unitName) + "s") +
                         " do not fill whole rows of " + std::to_string(rowUnits));
    }
    height = static_cast<int>(units / rowUnits) * unitHeight;
    return Status::Ok();
}

// A picture with the stored palette's colours, deep enough for `indexBits`-bit indexes
// and for every palette entry.
std::unique_ptr<BmpImage> MakePalettePicture(const CDecodeJob& job, int width, int height,
                                             int indexBits, std::span<const uint32_t> words,
                                             ColorUnpacker unpack, Status& status) {
    std::vector<uint32_t> colors;
    colors.reserve(words.size());
    for (const uint32_t word : words) {
        colors.push_back(unpack(word));
    }
    // Depth is the larger of IndexBitsFor(2^indexBits) and IndexBitsFor(palette size), so a
    // palette longer than the format's index range still fits.
    const int bits =
        std::max(IndexBitsFor(1 << indexBits), IndexBitsFor(static_cast<int>(colors.size())));
    std::unique_ptr<BmpImage> picture = MakeIndexedPicture(width, height, bits, colors, status);
    // The creation error is passed through job.Error so that it carries the job's prefix.
    if (!picture) status = job.Error(status.message);
    return picture;
}

// The picture's palette colours that the target's colour words do not keep exactly.
void ReportPaletteRounding(const CLossInput& input, ColorPacker pack, ColorUnpacker unpack,
                           const std::string& paletteName, CLossReport& report) {
    CDibAccess dib;
    dib.Attach(&input.picture);
    std::vector<uint32_t> colors;
    std::vector<uint32_t> matched;
    for (int i = 0; i < dib.GetColorCount(); ++i) {
        const uint32_t color = dib.GetPaletteColor(i) & 0xFFFFFF;
        colors.push_back(color);
        matched.push_back(unpack(pack(color)));
    }
    ReportInexactColors(paletteName, colors, matched, report);
}

void ReportIndexWidth(const CLossInput& input, int indexBits, CellSize cell, CLossReport& report) {
    // Indexes of 8 bits cover a full 256-entry palette, so only narrower formats can have indexes
    // out of range.
    if (indexBits < 8) ReportIndexesAbove(input, indexBits, report, cell);
}

}  // namespace

// Reads 8 * planes bytes, one per plane for each row in turn. Bit 7 is the leftmost pixel, and
// plane p supplies bit p of the index. With two planes and row bytes 0x80, 0x80, pixel 0 gets
// index 3.
void DecodePlaneRows(std::span<const uint8_t> bytes, int planes, std::span<uint8_t> indexes) {
    for (int y = 0; y < kCharacterSize; ++y) {
        for (int x = 0; x < kCharacterSize; ++x) {
            uint8_t index = 0;
            for (int plane = 0; plane < planes; ++plane) {
                const uint8_t byte = bytes[static_cast<size_t>(y * planes + plane)];
                index |= static_cast<uint8_t>(((byte >> (7 - x)) & 1) << plane);
            }
            indexes[static_cast<size_t>(y * kCharacterSize + x)] = index;
        }
    }
}

// Splits 32 bytes into 64 four-bit indexes, and leftHigh chooses which nibble is the left pixel.
// With leftHigh, 0x1F gives 1 then 15; without it, the same byte gives 15 then 1.
void DecodeNibblePairs(std::span<const uint8_t> bytes, bool leftHigh, std::span<uint8_t> indexes) {
    const unsigned leftShift = leftHigh ? 4 : 0;
    const unsigned rightShift = leftHigh ? 0 : 4;
    for (size_t i = 0; i < static_cast<size_t>(kCharacterPixels / 2); ++i) {
        indexes[2 * i] = static_cast<uint8_t>((bytes[i] >> leftShift) & 0x0F);
        indexes[2 * i + 1] = static_cast<uint8_t>((bytes[i] >> rightShift) & 0x0F);
    }
}

// Copies the first 64 bytes as they are, so bytes must hold at least 64.
void DecodeIndexBytes(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    std::copy(bytes.begin(), bytes.begin() + kCharacterPixels, indexes.begin());
}

namespace {

// Every character's 64 pixel codes, in stored order.
std::vector<uint8_t> CharacterCodes(const StoredData& data, size_t characterBytes,
                                    const CharacterDecoding& decoding) {
    const size_t characters = data.values.size() / characterBytes;
    std::vector<uint8_t> codes(characters * kCharacterPixels);
    std::vector<uint8_t> bytes(characterBytes);
    for (size_t n = 0; n < characters; ++n) {
        // Copying into a byte buffer loses nothing, because character data is read with one-byte
        // values (shape {1, 2}), which caps every value at 0xFF.
        std::copy_n(data.values.begin() + static_cast<std::ptrdiff_t>(n * characterBytes),
                    characterBytes, bytes.begin());
        decoding.decode(bytes, std::span(codes).subspan(n * kCharacterPixels, kCharacterPixels));
    }
    return codes;
}

// The characters placed as the map says.
Status DecodeMapped(CDecodeJob& job, const CharacterDecoding& decoding, const TileMapFacts& map,
                    const StoredData& data, std::span<const uint8_t> codes) {
    MapLayout layout;
    if (Status status = ReadTileMap(job, map, data.width, layout); !status) return status;
    Status status;
    std::unique_ptr<BmpImage> picture =
        MakePalettePicture(job, layout.width, layout.height, decoding.indexBits, data.palettes[0],
                           decoding.unpack, status);
    if (!picture) return status;
    // Reuses the creation status variable to carry the placement result.
    if (status = PlaceMappedCharacters(job, layout, codes, *picture); !status) return status;
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

}  // namespace

// Reads one palette (the format's) with one-byte values and decodes every character. With a map
// path set, it places characters by the map. Otherwise it lays them out row by row, across = width
// / 8 characters wide, with the height checked or derived by ResolveHeight.
Status DecodeCharacters(CDecodeJob& job, const CharacterFormat& format,
                        const CharacterDecoding& decoding, const TileMapFacts& map) {
    StoredData data;
    if (Status status = ReadStored(job, kCharacterHeader, format.title,
                                   std::span(&format.palette, 1), {1, 2}, data);
        !status) {
        return status;
    }
    const size_t characterBytes = static_cast<size_t>(format.characterBytes);
    // Only C text sets a height, so only C text has a declared array size to check.
    if (data.height && data.declaredSize != static_cast<int64_t>(data.values.size())) {
        return DataError(job, data,
                         "the data array declares " + std::to_string(data.declaredSize) +
                             " values but holds " + std::to_string(data.values.size()));
    }
    if (data.values.size() % characterBytes != 0) {
        return job.Error("the data is not a whole number of " + std::to_string(characterBytes) +
                         "-byte characters");
    }
    const std::vector<uint8_t> codes = CharacterCodes(data, characterBytes, decoding);
    // The mapped path comes before the width check, so a width under 8 is not rejected here for
    // mapped input.
    if (!job.Tiles().mapPath.empty()) return DecodeMapped(job, decoding, map, data, codes);
    // Integer division: a width of 20 gives 2 characters across, and the rightmost 4 columns
    // receive no characters.
    const int across = data.width / kCharacterSize;
    if (across == 0) return job.Error("characters need a width of at least 8 pixels");
    const size_t characters = data.values.size() / characterBytes;
    int height = 0;
    if (Status status = ResolveHeight(job, data, characters, static_cast<size_t>(across),
                                      kCharacterSize, "character", height);
        !status) {
        return status;
    }
    Status status;
    std::unique_ptr<BmpImage> picture = MakePalettePicture(
        job, data.width, height, decoding.indexBits, data.palettes[0], decoding.unpack, status);
    if (!picture) return status;
    for (size_t n = 0; n < characters; ++n) {
        // For character 5 with 2 across, left is 8 and top is 16.
        const int left = kCharacterSize * static_cast<int>(n % static_cast<size_t>(across));
        const int top = kCharacterSize * static_cast<int>(n / static_cast<size_t>(across));
        for (int i = 0; i < kCharacterPixels; ++i) {
            SetIndex(*picture, left + i % kCharacterSize, top + i / kCharacterSize,
                     codes[n * kCharacterPixels + static_cast<size_t>(i)]);
        }
    }
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

// Checks, in order, for pixels outside whole 8 x 8 cells, indexes too wide for the format, and
// palette colours its words round.
void CheckCharacterLoss(const CLossInput& input, const CharacterFormat& format,
                        const CharacterDecoding& decoding, CLossReport& report) {
    constexpr CellSize kCharacter{kCharacterSize, kCharacterSize};
    ReportPartialCells(input, kCharacter, report);
    ReportIndexWidth(input, decoding.indexBits, kCharacter, report);
    ReportPaletteRounding(input, format.palette.pack, decoding.unpack,
                          std::string(input.format.listText) + " palette", report);
}

namespace {

void FillIndexes(BmpImage& picture, const BitmapFormat& format, std::span<const uint32_t> values,
                 size_t perRow) {
    const int perValue = format.pixelsPerValue;
    // Each value holds pixelsPerValue pixels of 8 / pixelsPerValue bits. With 2 per value, the
    // mask is 0xF.
    const int bits = 8 / perValue;
    const uint32_t mask = (1u << bits) - 1;
    for (size_t i = 0; i < values.size(); ++i) {
        const int y = static_cast<int>(i / perRow);
        const int x = static_cast<int>(i % perRow) * perValue;
        for (int k = 0; k < perValue; ++k) {
            // The first pixel takes the highest bits, so 0xAB with 2 per value gives A then B.
            SetIndex(picture, x + k, y, (values[i] >> (bits * (perValue - 1 - k))) & mask);
        }
    }
}

// Every palette must be the same size as the chosen one. The picture takes its colours from
// palettes[colorPalette] through the matching unpacker.
Status DecodeIndexedBitmap(CDecodeJob& job, const BitmapFormat& format,
                           const BitmapDecoding& decoding, const StoredData& data, int height,
                           size_t perRow) {
    const size_t chosen = static_cast<size_t>(decoding.colorPalette);
    for (const std::vector<uint32_t>& palette : data.palettes) {
        if (palette.size() != data.palettes[chosen].size()) {
            return job.Error("the palettes hold different numbers of colours (" +
                             std::to_string(palette.size()) + " and " +
                             std::to_string(data.palettes[chosen].size()) + ")");
        }
    }
    Status status;
    std::unique_ptr<BmpImage> picture =
        MakePalettePicture(job, data.width, height, 8 / format.pixelsPerValue,
                           data.palettes[chosen], decoding.unpackers[chosen], status);
    if (!picture) return status;
    FillIndexes(*picture, format, data.values, perRow);
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

// With stored alpha, the top byte of each colour also goes into a separate grey mask picture, so
// alpha 0x80 becomes 0x808080. Without it, the top byte is cleared.
Status DecodeColorBitmap(CDecodeJob& job, const BitmapDecoding& decoding, const StoredData& data,
                         int height) {
    Status status;
    std::unique_ptr<BmpImage> picture =
        MakeColorPicture(data.width, height, decoding.storesAlpha, status);
    std::unique_ptr<BmpImage> mask;
    // Shares status with the first picture, so a failure message from either one reaches
    // job.Error.
    if (picture && decoding.storesAlpha) mask = MakeColorPicture(data.width, height, false, status);
    if (!picture || (decoding.storesAlpha && !mask)) return job.Error(status.message);
    const size_t width = static_cast<size_t>(data.width);
    for (size_t i = 0; i < data.values.size(); ++i) {
        const int x = static_cast<int>(i % width);
        const int y = static_cast<int>(i / width);
        const uint32_t color = decoding.valueColor(data.values[i]);
        if (!mask) {
            SetColor(*picture, x, y, color & 0xFFFFFF);
            continue;
        }
        SetColor(*picture, x, y, color);
        SetColor(*mask, x, y, (color >> 24) * 0x010101u);
    }
    job.SetPicture(std::move(picture));
    if (mask) job.SetMask(std::move(mask));
    return Status::Ok();
}

}  // namespace

// For C text the declared array size must equal width x height. The height comes from whole rows
// of width / pixelsPerValue values, and the pixel form then picks indexed or colour decoding.
Status DecodeBitmap(CDecodeJob& job, const BitmapFormat& format, const BitmapDecoding& decoding) {
    StoredData data;
    if (Status status = ReadStored(job, format.header, format.title, format.palettes,
                                   {format.binaryBytes, format.digits}, data);
        !status) {
        return status;
    }
    if (data.height) {
        const int64_t pixels = int64_t{data.width} * *data.height;
        if (data.declaredSize != pixels) {
            return DataError(job, data,
                             "the data array declares " + std::to_string(data.declaredSize) +
                                 " values, not " + std::to_string(data.width) + " x " +
                                 std::to_string(*data.height));
        }
    }
    // A width of 5 with 2 pixels per value gives 2 values per row.
    const size_t perRow = static_cast<size_t>(data.width / format.pixelsPerValue);
    if (perRow == 0) return job.Error("pixel pairs need a width of at least 2 pixels");
    int height = 0;
    if (Status status = ResolveHeight(job, data, data.values.size(), perRow, 1, "value", height);
        !status) {
        return status;
    }
    if (format.form == PixelForm::Indexes) {
        return DecodeIndexedBitmap(job, format, decoding, data, height, perRow);
    }
    return DecodeColorBitmap(job, decoding, data, height);
}

// Colour formats check each pixel's round trip, component by component. Indexed formats check
// cells split across values (only when a value holds several pixels), index width, and every
// palette table against its matching unpacker.
void CheckBitmapLoss(const CLossInput& input, const BitmapFormat& format,
                     const BitmapDecoding& decoding, CLossReport& report) {
    if (format.form != PixelForm::Indexes) {
        const PixelTarget target{
            decoding.colorValue, decoding.valueColor, PixelTarget::Rule::EachComponent, {}};
        ReportInexactPixels(input, target, report);
        return;
    }
    const CellSize value{format.pixelsPerValue, 1};
    if (format.pixelsPerValue > 1) ReportPartialCells(input, value, report);
    ReportIndexWidth(input, 8 / format.pixelsPerValue, value, report);
    for (size_t i = 0; i < format.palettes.size(); ++i) {
        const PaletteTable& table = format.palettes[i];
        ReportPaletteRounding(
            input, table.pack, decoding.unpackers[i],
            std::string(input.format.listText) + " palette " + std::string(table.cName), report);
    }
}

}  // namespace pixmill
