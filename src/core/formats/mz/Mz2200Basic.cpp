#include "formats/mz/Mz2200Basic.h"

#include <span>
#include <string>
#include <string_view>

#include "base/BasicDataLines.h"
#include "base/Narrow.h"
#include "convert/ConversionJob.h"
#include "formats/mz/Mz2200Asm.h"
#include "formats/mz/MzFormats.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {

namespace {

constexpr int kFirstColorBlock = 10000;
constexpr int kBlockSpacing = 10000;
constexpr int kOneColorFirstDataLine = 100;

std::string TooManyLines(const CConversionJob& job, const BasicFormat& format, int64_t lines) {
    return "cannot write " + job.OutName() + ": the picture is " + std::to_string(job.Width()) +
           " x " + std::to_string(job.Height()) + " dots, which needs " + std::to_string(lines) +
           " DATA lines" + (format.planes.size() > 1 ? " per plane" : "") + "; " +
           std::string(job.Format().listText) + " would number them past 65535, the largest " +
           "BASIC line number";
}

// The plane bytes of the whole picture, for each plane in byte-column order: the byte of
// column k and row y at k * height + y. One unit of work per row.
bool PackColumns(CConversionJob& job, const BasicFormat& format, size_t columns,
                 std::vector<std::vector<uint8_t>>& planes) {
    const size_t height = static_cast<size_t>(job.Height());
    // All planes are held at once, columns × height bytes each. Column order needs the whole
    // picture before the first byte can be written.
    planes.assign(format.planes.size(), std::vector<uint8_t>(columns * height));
    CCodeRows rows(job.PictureRows(), columns * kBasicByteDots, PlaneCode);
    job.SetTotalUnits(height);
    for (size_t y = 0; y < height; ++y) {
        const std::span<const uint8_t> codes = rows.Read(static_cast<int>(y));
        for (size_t column = 0; column < columns; ++column) {
            const std::span<const uint8_t> dots =
                codes.subspan(column * kBasicByteDots, kBasicByteDots);
            for (size_t p = 0; p < planes.size(); ++p) {
                // With a height of 3, column 1 row 2 lands at 1 × 3 + 2 = 5. LeftmostHigh puts the
                // leftmost dot in bit 7.
                planes[p][column * height + y] = static_cast<uint8_t>(
                    PackBits(dots, format.planes[p].plane, BitOrder::LeftmostHigh));
            }
        }
        if (!job.Continue()) return false;
    }
    return true;
}

void WriteBasic(CConversionJob& job, const BasicFormat& format) {
    // Rounds up to whole bytes: a width of 20 gives 3 byte columns.
    const size_t columns = (static_cast<size_t>(job.Width()) + kBasicByteDots - 1) / kBasicByteDots;
    const int64_t values = static_cast<int64_t>(columns) * job.Height();
    const int64_t dataLines = CDataLineWriter::LineCount(values);
    const auto blocks = NumberBasicBlocks(format, dataLines);
    // Checked before CreateMain, so a picture that is too large leaves no output file.
    if (!blocks) {
        job.Fail(TooManyLines(job, format, dataLines));
        return;
    }
    std::string text;
    AppendRemLine(text, 10, format.title);
    AppendRemLine(text, 20, job.Name());
    AppendRemLine(text, 30, DotsText(job.Width(), job.Height()));
    CRawFile& out = job.CreateMain();
    out.WriteText(text);
    text.clear();

    std::vector<std::vector<uint8_t>> planes;
    // A stop during packing leaves only the three REM lines in the file.
    if (!PackColumns(job, format, columns, planes)) return;
    for (size_t p = 0; p < planes.size(); ++p) {
        const BasicBlockLines& lines = (*blocks)[p];
        if (lines.remLine) AppendRemLine(text, *lines.remLine, format.planes[p].remText);
        CDataLineWriter data(text, lines.firstDataLine, kBasicLineStep);
        AddLinesFlushing(data, planes[p], text, out);
    }
    out.WriteText(text);
}

}  // namespace

std::optional<std::vector<BasicBlockLines>> NumberColorBlocks(int64_t dataLines) {
    // The smallest multiple of 10000 that lies beyond a block's last DATA line.
    const int64_t spacing = kBlockSpacing * (dataLines * kBasicLineStep / kBlockSpacing + 1);
    std::vector<BasicBlockLines> blocks;
    for (int64_t block = 0; block < 3; ++block) {
        const int64_t rem = kFirstColorBlock + block * spacing;
        // The third block's REM line is 10000 + 2 × spacing, so 1500 lines per block give 50000.
        if (rem > kMaxLineNumber) return std::nullopt;
        const int firstData = static_cast<int>(rem) + kBasicLineStep;
        // LineNumber gets the first line, the step and the index of the last DATA line; an empty
        // result fails the numbering.
        if (!LineNumber(firstData, kBasicLineStep, dataLines - 1)) return std::nullopt;
        blocks.push_back({static_cast<int>(rem), firstData});
    }
    return blocks;
}

std::optional<std::vector<BasicBlockLines>> NumberBasicBlocks(const BasicFormat& format,
                                                              int64_t dataLines) {
    if (format.planes.size() > 1) return NumberColorBlocks(dataLines);
    // The one-colour program has no REM line for its plane, and its DATA lines start at 100.
    if (!LineNumber(kOneColorFirstDataLine, kBasicLineStep, dataLines - 1)) return std::nullopt;
    return std::vector<BasicBlockLines>{{std::nullopt, kOneColorFirstDataLine}};
}

void WriteFormat(CConversionJob& job, const BasicFormat& format) {
    WriteBasic(job, format);
}

constexpr FamilyFormat<BasicFormat> kMz2200Color1BasicFormat{kBasicOneColor};
constexpr FamilyFormat<BasicFormat> kMz2200Color8BasicFormat{kBasicEightColor};

// Both BASIC formats write the single file at the given path.
std::vector<std::string> FormatFiles(const BasicFormat&, FileKind, std::string_view outPath) {
    return {std::string(outPath)};
}

}  // namespace pixmill
