// MZ-2500 GSAVE files read back: the header gives the size, the groups of plane bytes the
// codes; 16 colours take the palette from the ".bas" program beside the file, 256 colours
// the colour of each code.
#include <algorithm>
#include <string>
#include <vector>

#include "base/AsmDataReader.h"
#include "base/Names.h"
#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/mz/Mz2500Gsave.h"
#include "formats/mz/MzFormats.h"
#include "picture/ByteOrder.h"
#include "picture/DibAccess.h"

namespace pixmill {

namespace {

// Header byte 24, where MakeGsaveHeader stores the format's mode (0x10 or 0x20).
constexpr size_t kModeOffset = 24;
constexpr int kTriplesPerLine = 4;
// Must match, byte for byte, the text MakeGsavePaletteProgram writes before "60 data ".
constexpr std::string_view kProgramStart =
    "10 ' Palet data\n20 for I=0 to 15\n30 read G,R,B\n40 color=(I,G,R,B)\n50 next\n";

// "%2d": a value 0 to 15, a space before one digit.
Status ReadTwoWide(CTextScanner& scanner, uint32_t& value) {
    // Takes the pad space AppendTwoWide writes before a single digit. A two-digit value has none.
    scanner.Accept(" ");
    int64_t number = 0;
    // Only a digit may start the value, so a sign, a second space or the end of the text fails
    // here.
    if (scanner.Rest().empty() || scanner.Rest()[0] < '0' || scanner.Rest()[0] > '9') {
        return scanner.Expected("a value 0 to 15");
    }
    if (Status status = scanner.ReadNumber(number); !status) return status;
    if (number > 15) return scanner.Error("value " + std::to_string(number) + " is above 15");
    value = static_cast<uint32_t>(number);
    return Status::Ok();
}

// One "G,R,B" triple as a colour, each 4-bit part widened.
Status ReadTriple(CTextScanner& scanner, uint32_t& color) {
    uint32_t green = 0;
    uint32_t red = 0;
    uint32_t blue = 0;
    if (Status status = ReadTwoWide(scanner, green); !status) return status;
    if (Status status = scanner.Expect(","); !status) return status;
    if (Status status = ReadTwoWide(scanner, red); !status) return status;
    if (Status status = scanner.Expect(","); !status) return status;
    if (Status status = ReadTwoWide(scanner, blue); !status) return status;
    // The values come in G,R,B order but are packed as a 4-4-4 word with red on top. For example,
    // "15, 0, 8" gives green 15, red 0, blue 8, so the word 0x0F8.
    color = UnpackWord<kRgb444>(red << 8 | green << 4 | blue);
    return Status::Ok();
}

// The 16 colours of the palette program: lines 10 to 50 as written, then DATA lines 60 to
// 90 of four triples each.
Status ReadPaletteProgram(CDecodeJob& job, std::vector<uint32_t>& palette) {
    std::vector<uint8_t> bytes;
    if (Status status = job.ReadSideFile(".bas", bytes); !status) return status;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CTextScanner scanner(text, SidePath(job.InPath(), ".bas"));
    if (!scanner.Accept(kProgramStart))
        return scanner.Expected("the palette program's lines 10 to 50");
    palette.clear();
    // 16 entries at four a line give four DATA lines, numbered 60, 70, 80 and 90.
    for (int line = 0; line < kGsavePaletteEntries / kTriplesPerLine; ++line) {
        const std::string start = std::to_string(60 + 10 * line) + " data ";
        if (Status status = scanner.Expect(start); !status) return status;
        for (int i = 0; i < kTriplesPerLine; ++i) {
            if (i > 0) {
                // Triples are separated by ", ", and ReadTwoWide then takes the extra space of a
                // one-digit value.
                if (Status status = scanner.Expect(", "); !status) return status;
            }
            uint32_t color = 0;
            if (Status status = ReadTriple(scanner, color); !status) return status;
            palette.push_back(color);
        }
        if (Status status = ExpectLineEnd(scanner); !status) return status;
    }
    return ExpectTextEnd(scanner);
}

Status ReadHeader(CDecodeJob& job, const GsaveFormat& format, int& width, int& height) {
    const std::vector<uint8_t>& data = job.Main();
    if (data.size() < kGsaveHeaderSize) {
        return job.Error("shorter than the 256-byte GSAVE header");
    }
    // The size check above guarantees the 16 signature bytes exist.
    if (!std::equal(kGsaveSignature.begin(), kGsaveSignature.end(), data.begin())) {
        return job.Error("the file does not start with \"graphic data 000\"");
    }
    if (data[kModeOffset] != format.mode) {
        return job.Error("the header's mode byte is " + std::to_string(data[kModeOffset]) +
                         ", not " + std::to_string(format.mode) + " as this format writes");
    }
    // Width and height are little-endian words at bytes 20 and 22. The stated width is passed to
    // ResolveWidth, which sets the width the rest of the decode uses.
    const int stated = ReadLe16(&data[20]);
    height = ReadLe16(&data[22]);
    if (Status size = CheckDimensions(stated, height); !size) return job.Error(size.message);
    return job.ResolveWidth(stated, width);
}

// The codes of every stored group; columns right of the last group stay code 0.
Status DecodeGsave(CDecodeJob& job, const GsaveFormat& format, int bits,
                   std::span<const uint32_t> palette) {
    int width = 0;
    int height = 0;
    if (Status status = ReadHeader(job, format, width, height); !status) return status;
    // The group count uses the resolved width, exactly as the writer does, so a mismatch shows up
    // in the size check below.
    const size_t groups = GsaveGroups(format, width);
    const size_t bytesPerGroup = format.codeBits.size();
    const size_t rowBytes = groups * bytesPerGroup;
    // Computed in 64 bits, since up to 65535 rows times the row bytes can pass 32 bits.
    const uint64_t dataBytes = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height);
    // For 640 x 200 at 16 colours: 80 groups times 4 bytes is 320 bytes a row, 64000 data bytes,
    // and a 65536-byte file.
    const uint64_t expected = GsaveFileSize(dataBytes);
    // The size must be exact, so a truncated file, missing padding or trailing bytes are all
    // refused.
    if (job.Main().size() != expected) {
        return job.Error("the file holds " + std::to_string(job.Main().size()) + " bytes; a " +
                         std::to_string(width) + " x " + std::to_string(height) +
                         " picture gives " + std::to_string(expected));
    }
    Status status;
    // The palette size (16 or 256) picks the index bit count passed in by ReadFormat.
    std::unique_ptr<BmpImage> picture = MakeIndexedPicture(width, height, bits, palette, status);
    if (!picture) return job.Error(status.message);
    std::vector<uint8_t> codes(groups * kGroupDots);
    for (int y = 0; y < height; ++y) {
        // Cleared for each row, because each plane byte only sets its own code bit and must not
        // combine with the row before.
        std::fill(codes.begin(), codes.end(), 0);
        const uint8_t* row =
            job.Main().data() + kGsaveHeaderSize + static_cast<size_t>(y) * rowBytes;
        for (size_t g = 0; g < groups; ++g) {
            for (size_t k = 0; k < bytesPerGroup; ++k) {
                // Byte k of a group supplies code bit codeBits[k] to the group's 8 dots, with the
                // leftmost dot in bit 0. For 256 colours byte 0 gives bit 1 and byte 1 gives bit
                // 4.
                UnpackBits(row[g * bytesPerGroup + k],
                           static_cast<uint8_t>(1u << format.codeBits[k]), BitOrder::LeftmostLow,
                           std::span(codes).subspan(g * kGroupDots, kGroupDots));
            }
        }
        // Bounded by both lengths. For 256 colours the padding dots past the width are dropped.
        // For 16 colours codes can be shorter than the width.
        for (size_t x = 0; x < codes.size() && x < static_cast<size_t>(width); ++x) {
            SetIndex(*picture, static_cast<int>(x), y, codes[x]);
        }
    }
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

// A pixel's colour goes to its GRB332 code and back, and each component is compared;
// CheckFormatLoss uses this for 256 colours.
constexpr PixelTarget kGsave256Target{PackGrb332, UnpackWord<kGrb332>,
                                      PixelTarget::Rule::EachComponent, "256 colour codes"};

// A palette colour as the program stores it: each component's top 4 bits, widened.
uint32_t Gsave16Color(uint32_t color) {
    // The round trip through 4 bits per component drops each component's low nibble, so 0x8C keeps
    // only 8 before widening.
    return UnpackWord<kRgb444>(PackRgb444(color));
}

// The 16 colours of the palette program, or the colour of every 256-colour code.
Status ReadGsavePalette(CDecodeJob& job, const GsaveFormat& format,
                        std::vector<uint32_t>& palette) {
    // A null colorCode marks the 16-colour format, whose palette lives in the ".bas" program.
    if (format.colorCode == nullptr) return ReadPaletteProgram(job, palette);
    for (uint32_t code = 0; code < 256; ++code) {
        // Index `code` holds the colour of code `code`, so a stored code is used directly as the
        // picture's index.
        palette.push_back(UnpackWord<kGrb332>(code));
    }
    return Status::Ok();
}

void CheckGsave16Loss(const CLossInput& input, CLossReport& report) {
    // A width that is no multiple of 8 loses its last columns, since only whole 8 x 1 groups are
    // stored.
    constexpr CellSize kGroup{kGroupDots, 1};
    ReportPartialCells(input, kGroup, report);
    if (input.picture.BitCount() > 8) {
        report.Add("the picture has no colour table; " + std::string(input.format.listText) +
                   " stores the low 4 bits of each pixel's blue as its index");
        return;
    }
    // Only 4 index bits are stored, so indexes 16 and up are reported.
    ReportIndexesAbove(input, 4, report, kGroup);
    CDibAccess dib;
    dib.Attach(&input.picture);
    std::vector<uint32_t> colors;
    std::vector<uint32_t> stored;
    // Only the first 16 table entries reach the program, or fewer when the table is shorter.
    for (int i = 0; i < kGsavePaletteEntries && i < dib.GetColorCount(); ++i) {
        colors.push_back(dib.GetPaletteColor(i));
        stored.push_back(Gsave16Color(colors.back()));
    }
    // Each entry is compared with its 4-bit-per-component form, the colour the program gives back.
    ReportInexactColors("MZ-2500 palette", colors, stored, report);
}

}  // namespace

Status ReadFormat(CDecodeJob& job, const GsaveFormat& format) {
    std::vector<uint32_t> palette;
    // The palette is read before the picture data, because its size sets the index bits of the
    // picture DecodeGsave builds.
    if (Status status = ReadGsavePalette(job, format, palette); !status) return status;
    return DecodeGsave(job, format, IndexBitsFor(static_cast<int>(palette.size())), palette);
}

void CheckFormatLoss(const CLossInput& input, const GsaveFormat& format, CLossReport& report) {
    // 16 colours lose dots by groups, indexes and palette precision; 256 colours lose dots per
    // pixel through the colour code.
    if (format.colorCode == nullptr) return CheckGsave16Loss(input, report);
    ReportInexactPixels(input, kGsave256Target, report);
}

}  // namespace pixmill
