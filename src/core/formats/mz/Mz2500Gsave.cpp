/*
 * Writes the two GSAVE kinds. WriteFormat runs first: for 16 colours it calls RequireWholeCell for
 * the 8-dot group and writes the palette program beside the output. WriteGsave then writes the
 * header, each row's groups as one byte per code bit, and zero padding to the next 4096-byte
 * boundary. GsaveGroups and GsaveFileSize are shared with the decoder, so both sides agree on the
 * row and file lengths.
 */
#include "formats/mz/Mz2500Gsave.h"

#include <span>
#include <string_view>
#include <vector>

#include "base/Names.h"
#include "base/Narrow.h"
#include "base/TextFormat.h"
#include "convert/ConversionJob.h"
#include "formats/mz/MzFormats.h"
#include "formats/mz/PixelCodes.h"
#include "picture/ByteOrder.h"
#include "picture/DibAccess.h"

namespace pixmill {

namespace {

// The file length is padded to a multiple of this; GsaveFileSize uses the same block.
constexpr size_t kBlockSize = 4096;

// A code row spans whole groups. For 256 colours this can reach past the width, and for 16 colours
// it can stop short of it.
CCodeRows CodeRows(const CPixelRows& pixels, const GsaveFormat& format, size_t rowLength) {
    return format.colorCode ? CCodeRows(pixels, rowLength, format.colorCode)
                            : CCodeRows(pixels, rowLength);
}

void WriteGsave(CConversionJob& job, const GsaveFormat& format) {
    // The header stores width and height as 16-bit words. A larger picture fails here, before the
    // main file is created.
    const std::optional<uint16_t> width = CheckedNarrow<uint16_t>(job.Width());
    const std::optional<uint16_t> height = CheckedNarrow<uint16_t>(job.Height());
    if (!width || !height) {
        job.Fail("cannot write " + job.OutName() + ": the header holds sizes up to 65535 dots");
        return;
    }
    const size_t groups = GsaveGroups(format, job.Width());
    CRawFile& out = job.CreateMain();
    const auto header = MakeGsaveHeader(*width, *height, format.mode);
    out.Write(header.data(), header.size());

    CCodeRows rows = CodeRows(job.PictureRows(), format, groups * kGroupDots);
    const size_t bytesPerGroup = format.codeBits.size();
    std::vector<uint8_t> bytes(groups * bytesPerGroup);
    // Counts the header and every row, so the padding below can bring the total to a 4096
    // boundary.
    uint64_t written = header.size();
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    for (int y = 0; y < job.Height(); ++y) {
        const std::span<const uint8_t> codes = rows.Read(y);
        for (size_t g = 0; g < groups; ++g) {
            const std::span<const uint8_t> dots = codes.subspan(g * kGroupDots, kGroupDots);
            for (size_t k = 0; k < bytesPerGroup; ++k) {
                bytes[g * bytesPerGroup + k] = static_cast<uint8_t>(PackBits(
                    dots, static_cast<uint8_t>(1u << format.codeBits[k]), BitOrder::LeftmostLow));
            }
        }
        out.Write(bytes.data(), bytes.size());
        written += bytes.size();
        // On cancel the loop returns before the padding is written.
        if (!job.Continue()) return;
    }
    // The padding is 1 to 4096 bytes, never 0. A length already on a boundary gets a whole 4096,
    // as GsaveFileSize expects.
    const std::vector<uint8_t> padding(kBlockSize - written % kBlockSize, 0);
    out.Write(padding.data(), padding.size());
}

// "%2d": the values here are 0 to 99.
void AppendTwoWide(std::string& text, int value) {
    if (value < 10) text += ' ';
    AppendDecimal(text, value);
}

}  // namespace

std::array<uint8_t, kGsaveHeaderSize> MakeGsaveHeader(uint16_t width, uint16_t height,
                                                      uint8_t mode) {
    std::array<uint8_t, kGsaveHeaderSize> header{};
    // Only bytes 0-15, 20-24 are set; the `{}` above leaves every other header byte zero.
    std::copy(kGsaveSignature.begin(), kGsaveSignature.end(), header.begin());
    WriteLe16(&header[20], width);
    WriteLe16(&header[22], height);
    header[24] = mode;
    return header;
}

std::string MakeGsavePaletteProgram(const CDibAccess& picture, int colors) {
    std::string text =
        "10 ' Palet data\n20 for I=0 to 15\n30 read G,R,B\n40 color=(I,G,R,B)\n50 next\n60 data ";
    for (int i = 0; i < kGsavePaletteEntries; ++i) {
        // Entries at or past `colors` are written as black, 0,0,0.
        const uint32_t color = i < colors ? picture.GetPaletteColor(i) : 0;
        AppendTwoWide(text, static_cast<int>((color >> 8) & 0xFF) >> 4);
        text += ',';
        AppendTwoWide(text, static_cast<int>((color >> 16) & 0xFF) >> 4);
        text += ',';
        AppendTwoWide(text, static_cast<int>(color & 0xFF) >> 4);
        if (i == kGsavePaletteEntries - 1) {
            text += '\n';
        } else if (i % 4 == 3) {
            // Four triples to a DATA line: lines 70, 80 and 90 follow line 60.
            text += '\n';
            AppendTwoWide(text, 70 + 10 * (i / 4));
            text += " data ";
        } else {
            text += ", ";
        }
    }
    return text;
}

size_t GsaveGroups(const GsaveFormat& format, int width) {
    const auto dots = static_cast<size_t>(width);
    // Width 100 gives 12 groups for 16 colours (the last 4 columns are dropped). For 256 colours
    // it gives 13 groups (4 extra code-0 dots).
    return format.wholeGroupsOnly ? dots / kGroupDots : (dots + kGroupDots - 1) / kGroupDots;
}

uint64_t GsaveFileSize(uint64_t dataBytes) {
    const uint64_t written = kGsaveHeaderSize + dataBytes;
    // For 640 x 200 at 16 colours: 256 + 64000 = 64256, and 64256 % 4096 = 2816, so 1280 padding
    // bytes make 65536.
    return written + (kBlockSize - written % kBlockSize);
}

void WriteFormat(CConversionJob& job, const GsaveFormat& format) {
    if (format.colorCode == nullptr) {
        // Only whole groups of 8 dots are written: a narrower picture would give no data.
        if (!job.RequireWholeCell(kGroupDots, 1, "dot group")) return;
        // The program is written before the main file. With keepOnCancel false, a cancelled
        // conversion does not keep it.
        const std::string program = MakeGsavePaletteProgram(job.Picture(), job.Colors());
        job.WriteSideFile(
            ".bas", std::span(reinterpret_cast<const uint8_t*>(program.data()), program.size()),
            /*keepOnCancel=*/false);
    }
    WriteGsave(job, format);
}

constexpr FamilyFormat<GsaveFormat> kMz2500Gsave16Format{kGsave16};
constexpr FamilyFormat<GsaveFormat> kMz2500Gsave256Format{kGsave256};

std::vector<std::string> FormatFiles(const GsaveFormat& format, FileKind,
                                     std::string_view outPath) {
    // The list follows the writing order: for 16 colours the ".bas" program first, then the main
    // file.
    if (format.colorCode != nullptr) return {std::string(outPath)};
    return {SidePath(outPath, ".bas"), std::string(outPath)};
}

}  // namespace pixmill
