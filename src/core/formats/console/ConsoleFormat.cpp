#include "formats/console/ConsoleFormat.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/CSourceText.h"
#include "base/TextFormat.h"
#include "convert/CharacterRun.h"
#include "convert/ConversionJob.h"
#include "convert/DataOutput.h"
#include "picture/PixelRows.h"

namespace pixmill {

namespace {

constexpr CHeaderStyle kCharacterHeader{"// ", true};
constexpr int kCharacterSize = 8;
constexpr int kValuesPerCharacterLine = 8;
// Array sizes are ints: at most 64 bytes for each 64 pixels, or one value per pixel, of
// the largest picture.
static_assert(kMaxPixels <= INT32_MAX);

// The data array as each kind shows it.
struct DataArray {
    std::string_view type;
    std::string size;
    bool braceOnSameLine;
    ValueLayout layout;
    int binaryBytes;
};

// Binary: the palette side files, in order and complete, then the main file. C: the
// header lines, the palette arrays and the data array's opening. Returns where the data
// values go.
CDataOutput OpenData(CConversionJob& job, const CHeaderStyle& header, std::string_view title,
                     std::span<const PaletteTable> palettes, const DataArray& data) {
    std::vector<uint32_t> colors;
    if (!palettes.empty()) colors = ReadPaletteColors(job.Picture(), job.Colors());
    if (job.Kind() != FileKind::C) {
        for (const PaletteTable& table : palettes) {
            WritePaletteSideFile(job, table, colors);
        }
        return CDataOutput(job.CreateMain(), data.binaryBytes);
    }
    CRawFile& out = job.CreateMain();
    std::string text;
    AppendCHeaderLines(text, header.lead, title, job.CommentName(), job.Width(), job.Height());
    if (header.emptyLineAfter) text += '\n';
    out.WriteText(text);
    std::vector<std::string_view> declared;
    for (const PaletteTable& table : palettes) {
        WritePaletteArray(out, table, colors);
        declared.push_back(table.cName);
    }
    text.clear();
    AppendCArrayOpening(text, data.type, job.Identifier(declared), data.size, data.braceOnSameLine);
    out.WriteText(text);
    return CDataOutput(out, data.layout);
}

std::string ProductSize(int width, int height) {
    std::string size = "[";
    AppendDecimal(size, width);
    size += " * ";
    AppendDecimal(size, height);
    size += ']';
    return size;
}

}  // namespace

namespace {

// The 8 indexes of a character row in one word, pixel k in byte k.
uint64_t RowWord(std::span<const uint8_t> row) {
    uint64_t word = 0;
    for (size_t k = 0; k < row.size(); ++k) {
        word |= uint64_t{row[k]} << (8 * k);
    }
    return word;
}

// Bit `plane` of each of the 8 indexes, pixel 0 in bit 7: the multiplication moves the bit
// of byte k to bit 63 - k without carries (byte k times 2^(9j) lands on 8k + 9j, and only
// k + j = 7 falls into the top byte).
uint8_t PlaneByte(uint64_t rowWord, int plane) {
    const uint64_t bits = (rowWord >> plane) & 0x0101010101010101u;
    return static_cast<uint8_t>((bits * 0x8040201008040201u) >> 56);
}

// Every pixel row from the top, with the mask's row at the same place when the format
// reads one; a unit of work is a row.
void WalkBitmapRows(CConversionJob& job, const BitmapFormat& format, CDataOutput& out) {
    const size_t width = static_cast<size_t>(job.Width());
    const CPixelRows rows = job.PictureRows();
    std::optional<CPixelRows> mask;
    if (job.Format().StoresMask(job.Kind()) && job.MaskImage() != nullptr) {
        mask.emplace(*job.MaskImage());
    }
    const bool indexed = format.form == PixelForm::Indexes;
    std::vector<uint8_t> indexes(indexed ? width : 0);
    std::vector<uint32_t> colors(indexed ? 0 : width);
    std::vector<uint32_t> maskColors(mask ? width : 0);
    std::vector<uint32_t> values;
    values.reserve(width);

    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    for (int y = 0; y < job.Height(); ++y) {
        if (indexed) {
            rows.ReadIndexes(y, indexes);
        } else {
            rows.ReadColors(y, colors);
        }
        if (mask) mask->ReadColors(y, maskColors);
        values.clear();
        format.encodeRow({indexes, colors, maskColors}, values);
        out.Put(std::span<const uint32_t>(values));
        if (!job.Continue()) return;
    }
}

}  // namespace

void EncodePlaneRows(const CCell& cell, int planes, std::span<uint8_t> bytes) {
    size_t at = 0;
    for (int y = 0; y < kCharacterSize; ++y) {
        const uint64_t row = RowWord(cell.IndexRow(y));
        for (int plane = 0; plane < planes; ++plane) {
            bytes[at++] = PlaneByte(row, plane);
        }
    }
}

void EncodeNibblePairs(const CCell& cell, bool leftHigh, std::span<uint8_t> bytes) {
    const unsigned leftShift = leftHigh ? 4 : 0;
    const unsigned rightShift = leftHigh ? 0 : 4;
    size_t at = 0;
    for (int y = 0; y < kCharacterSize; ++y) {
        const std::span<const uint8_t> row = cell.IndexRow(y);
        for (size_t x = 0; x + 1 < row.size(); x += 2) {
            bytes[at++] = static_cast<uint8_t>((row[x] & 0x0F) << leftShift | (row[x + 1] & 0x0F)
                                                                                  << rightShift);
        }
    }
}

void EncodeIndexBytes(const CCell& cell, std::span<uint8_t> bytes) {
    for (int y = 0; y < kCharacterSize; ++y) {
        const std::span<const uint8_t> row = cell.IndexRow(y);
        std::copy(row.begin(), row.end(), bytes.begin() + y * kCharacterSize);
    }
}

bool RequireIndexedCharacters(CConversionJob& job) {
    return job.RequireColorTable() &&
           job.RequireWholeCell(kCharacterSize, kCharacterSize, "character");
}

void ConvertCharacters(CConversionJob& job, const CharacterFormat& format,
                       const CharacterMapping& mapping) {
    if (!RequireIndexedCharacters(job)) return;
    CCharacterRun run(job, mapping);
    if (run.Refused()) return;
    const DataArray data{
        format.dataType,
        CArraySize(static_cast<long long>(run.Count()) * format.characterBytes),
        format.dataBraceOnSameLine,
        {.digits = 2, .perLine = kValuesPerCharacterLine, .perBlock = format.characterBytes},
        1};
    CDataOutput out =
        OpenData(job, kCharacterHeader, format.title, std::span(&format.palette, 1), data);

    std::vector<uint8_t> bytes(static_cast<size_t>(format.characterBytes));
    std::string comment;
    run.ForEach([&](const CCell& cell, int64_t number) {
        if (out.IsText()) {
            comment = "// Character no.";
            AppendDecimal(comment, number);
            comment += "\n\t";
            out.Comment(comment);
        }
        format.encode(cell, bytes);
        out.Put(std::span<const uint8_t>(bytes));
    });
    out.Finish();
    run.Finish();
}

void ConvertBitmap(CConversionJob& job, const BitmapFormat& format) {
    if (!format.palettes.empty() && !job.RequireColorTable()) return;
    // A picture narrower than a pixel pair would give no value at all.
    if (format.pixelsPerValue > 1 &&
        !job.RequireWholeCell(format.pixelsPerValue, 1, "pixel pair")) {
        return;
    }
    const int width = job.Width();
    const int height = job.Height();
    const DataArray data{
        format.dataType,
        format.sizeAsProduct ? ProductSize(width, height)
                             : CArraySize(static_cast<long long>(width) * height),
        false,
        {.digits = format.digits, .perLine = format.perLine > 0 ? format.perLine : width},
        format.binaryBytes};
    CDataOutput out = OpenData(job, format.header, format.title, format.palettes, data);
    WalkBitmapRows(job, format, out);
    out.Finish();
}

}  // namespace pixmill
