/*
 * Builds the warning sentences of a loss check: CheckLoss runs the format's own check and then
 * judges the mask, and the public Report functions are the shared pieces a format's check calls,
 * each adding its sentences only when something is lost. The picture is only read.
 * ReportPartialCells and the index count both go through WholeCells, so pixels in cut-off columns
 * or rows are not counted again as index losses. The index count reads packed rows a 64-bit word
 * at a time and finishes each row's remaining pixels one by one.
 */
#include "convert/LossCheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/TextFormat.h"

namespace pixmill {

namespace {

// Euclidean distance over the three low bytes (blue, green, red of 0x00RRGGBB); the top byte is
// ignored. Example: 0x000000 against 0x030400 gives sqrt(9 + 16) = 5.
double Distance(uint32_t a, uint32_t b) {
    double sum = 0;
    for (const int shift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

// `value` in every field of `bits` bits of a 64-bit word.
constexpr uint64_t EveryField(uint64_t value, int bits) {
    // Example: EveryField(1, 2) is 0x5555555555555555 and EveryField(0xFF, 16) is
    // 0x00FF00FF00FF00FF; a value wider than `bits` would spill into the next field.
    uint64_t word = 0;
    for (int shift = 0; shift < 64; shift += bits) {
        word |= value << shift;
    }
    return word;
}

// The columns or rows of whole cells: all of them in a picture smaller than a cell, which
// the conversion refuses.
int WholeCells(int pixels, int cellPixels) {
    // Example: 101 pixels in cells of 8 gives 96, so 5 are cut; 5 pixels in cells of 8 stay 5, so
    // ReportPartialCells reports nothing cut for them.
    return pixels >= cellPixels ? pixels - pixels % cellPixels : pixels;
}

// Pixels of `kBits` bits (1, 2, 4 or 8) whose index is 2^indexBits or more, in the whole
// cells, eight bytes at a time: the index bits from indexBits up are kept and ORed down into each
// pixel's lowest bit, and those bits counted a byte at a time in a word of byte counters.
template <int kBits>
uint64_t CountIndexesFrom(const BmpImage& picture, CellSize cell, int indexBits) {
    constexpr uint64_t kPixelMask = (1u << kBits) - 1;
    // Bit 0 of every pixel field, where the folding below leaves one flag per pixel; for 2-bit
    // pixels it is 0x55 in every byte.
    constexpr uint64_t kLowestBits = EveryField(1, kBits);
    constexpr uint64_t kBytes = EveryField(0xFF, 8);
    constexpr int kPerByte = 8 / kBits;
    // Words of byte counters are added up before a byte could pass 255.
    constexpr size_t kWordsPerFlush = 255 / kPerByte;
    // In every pixel field, the index bits from indexBits up: for 4-bit pixels and indexBits 2
    // each field is 1100, 0xCC in every byte. An indexBits of kBits or more leaves no bits, and
    // nothing is counted.
    const uint64_t high = EveryField(kPixelMask & ~((uint64_t{1} << indexBits) - 1), kBits);
    const size_t width = static_cast<size_t>(WholeCells(picture.Width(), cell.width));
    const int height = WholeCells(picture.Height(), cell.height);
    const size_t wholeBytes = width / kPerByte;
    // Only whole 8-byte words of the row's whole bytes go through the word loop; the rest of the
    // row, including a partly used last byte, is counted pixel by pixel below.
    const size_t words = wholeBytes / 8;
    uint64_t count = 0;
    // Adjacent bytes are added into four 16-bit fields, and multiplying by 1 in every 16-bit field
    // gathers their total in the top field, read by the shift of 48. A field holds at most 510 and
    // the total at most 2040, so nothing carries out.
    const auto addBytes = [&count](uint64_t counters) {
        const uint64_t pairs =
            (counters & EveryField(0xFF, 16)) + (counters >> 8 & EveryField(0xFF, 16));
        count += (pairs * EveryField(1, 16)) >> 48;
    };
    // The rows in memory order (bottom-up), from the last converted one.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = picture.Row(y);
        uint64_t counters = 0;
        for (size_t w = 0; w < words; ++w) {
            uint64_t x = 0;
            // memcpy reads the 8 bytes at any alignment; which byte lands where does not matter,
            // as every field is counted alike.
            std::memcpy(&x, row + 8 * w, 8);
            x &= high;
            // Halving shifts OR each field's bits down into its bit 0: for 8-bit pixels, shifts 4,
            // 2 and 1 leave bit 0 as the OR of all eight bits. Bits pushed in from the field above
            // land only above bit 0 and are dropped by the mask that follows.
            for (int shift = kBits / 2; shift > 0; shift /= 2) {
                x |= x >> shift;
            }
            x &= kLowestBits;
            // Set bits per byte: at most kPerByte.
            if constexpr (kBits <= 2)
                x = (x & EveryField(0x33, 8)) + (x >> 2 & EveryField(0x33, 8));
            // The two nibbles of each byte are added into its low nibble: for 4-bit pixels that
            // joins the flags at bits 0 and 4, for 2-bit pixels the two pair sums of the step
            // above; 8-bit pixels skip both steps, already holding 0 or 1 per byte.
            if constexpr (kBits <= 4) x = (x + (x >> 4)) & EveryField(0x0F, 8);
            counters += x & kBytes;
            // Flushing after every kWordsPerFlush words keeps each byte counter at most 255: for
            // 2-bit pixels, 63 words of at most 4 each make 252.
            if ((w + 1) % kWordsPerFlush == 0) {
                addBytes(counters);
                counters = 0;
            }
        }
        // The counters of the row's last, partial run of words are added before the next row
        // starts again from zero.
        addBytes(counters);
        // Pixels lie most significant first in a byte: with 2-bit pixels, x % 4 == 0 takes bits
        // 7-6 (shift 6) and x % 4 == 3 bits 1-0 (shift 0).
        for (size_t x = words * 8 * kPerByte; x < width; ++x) {
            const int shift = 8 - kBits * static_cast<int>(x % kPerByte + 1);
            count += ((row[x / kPerByte] >> shift) & kPixelMask) >> indexBits != 0 ? 1 : 0;
        }
    }
    return count;
}

// Example: {0, 2, 4, 6} gives "0, 2, 4 and 6"; a single number stands alone, and an empty span
// gives an empty string.
std::string ListOfNumbers(std::span<const int> numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += (i + 1 == numbers.size()) ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

std::string SizeText(const BmpImage& picture) {
    return std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
}

// Why a mask given with the picture is dropped: the format stores none, or stores it in
// other kinds only.
std::string MaskNotStored(const FormatInfo& format) {
    // With no kind storing a mask the short name is used; otherwise the sentence names every kind
    // of the format for which StoresMask holds, joined by " and ".
    if (format.maskKinds == 0) return "the mask is not used by " + std::string(format.shortName);
    std::string kinds;
    for (const FileKind kind : format.Kinds()) {
        if (!format.StoresMask(kind)) continue;
        kinds += (kinds.empty() ? "" : " and ") + std::string(KindText(kind));
    }
    return "the mask is not converted: " + std::string(format.listText) + " stores a mask in the " +
           kinds + " kind only";
}

// A mask the kind does not store, or one that does not cover the picture pixel for pixel.
void ReportMask(const CLossInput& input, CLossReport& report) {
    // The first case that applies ends the check: no mask says nothing, a kind without masks gets
    // the MaskNotStored reason and no size check, and a stored mask warns only when its width or
    // height differs.
    if (input.mask == nullptr) return;
    if (!input.format.StoresMask(input.kind)) {
        report.Add(MaskNotStored(input.format));
        return;
    }
    if (input.mask->Width() == input.picture.Width() &&
        input.mask->Height() == input.picture.Height()) {
        return;
    }
    report.Add("the mask is " + SizeText(*input.mask) + ", the picture " + SizeText(input.picture));
}

}  // namespace

CLossReport CheckLoss(const CLossInput& input) {
    CLossReport report;
    // The format's own warnings come first and the mask's after them, so printed warnings keep
    // that order.
    input.format.description->CheckLoss(input, report);
    ReportMask(input, report);
    return report;
}

void ReportPartialCells(const CLossInput& input, CellSize cell, CLossReport& report) {
    const int width = input.picture.Width();
    const int height = input.picture.Height();
    // The cut-off counts are kept in the report even when both are 0, so callers can read them
    // after this call.
    report.SetCutOff(width - WholeCells(width, cell.width),
                     height - WholeCells(height, cell.height));
    if (const int columns = report.CutColumns(); columns != 0) {
        report.Add("the last " +
                   CountText(static_cast<uint64_t>(columns), "column is", "columns are") +
                   " not converted: width " + std::to_string(width) + " is not a multiple of " +
                   std::to_string(cell.width));
    }
    if (const int rows = report.CutRows(); rows != 0) {
        report.Add("the last " + CountText(static_cast<uint64_t>(rows), "row is", "rows are") +
                   " not converted: height " + std::to_string(height) + " is not a multiple of " +
                   std::to_string(cell.height));
    }
}

void ReportIndexesAbove(const CLossInput& input, int bits, CLossReport& report, CellSize cell) {
    // A picture's indexes reach no further than its depth.
    uint64_t pixels = 0;
    // The switch only picks the template for the packed depth; a target storing at least as many
    // bits as the depth loses nothing, so the count is skipped.
    switch (input.picture.BitCount()) {
        case 2:
            pixels = bits < 2 ? CountIndexesFrom<2>(input.picture, cell, bits) : 0;
            break;
        case 4:
            pixels = bits < 4 ? CountIndexesFrom<4>(input.picture, cell, bits) : 0;
            break;
        case 8:
            pixels = bits < 8 ? CountIndexesFrom<8>(input.picture, cell, bits) : 0;
            break;
        default:
            break;  // 1-bit pictures fit every target, others have no indexes
    }
    if (pixels == 0) return;
    // Example: bits 2 gives a limit of 4, so the sentence says indexes above 3.
    const size_t limit = size_t{1} << bits;
    report.Add(CountText(pixels, "pixel uses a colour index", "pixels use colour indexes") +
               " above " + std::to_string(limit - 1) + ", which " +
               std::string(input.format.listText) + " stores in " + std::to_string(bits) +
               (bits == 1 ? " bit" : " bits"));
}

void ReportInexactColors(std::string_view paletteName, const std::vector<uint32_t>& colors,
                         const std::vector<uint32_t>& matched, CLossReport& report) {
    uint64_t inexact = 0;
    double largest = 0;
    // Only pairs present in both vectors are compared, up to the shorter length; colours differing
    // only in the top byte count as exact.
    for (size_t i = 0; i < colors.size() && i < matched.size(); ++i) {
        if ((colors[i] & 0xFFFFFF) == (matched[i] & 0xFFFFFF)) continue;
        ++inexact;
        largest = std::max(largest, Distance(colors[i], matched[i]));
    }
    if (inexact == 0) return;
    report.Add(
        std::to_string(inexact) + " of the picture's colours " + (inexact == 1 ? "has" : "have") +
        " no exact match in the " + std::string(paletteName) +
        " (largest difference: " + std::to_string(static_cast<long>(std::lround(largest))) + ")");
}

void ReportInexactPixels(const CLossInput& input, const PixelTarget& target, CLossReport& report,
                         const ConvertedRows& rows) {
    const InexactPixels inexact = CountInexactPixels(input.picture, target, rows);
    if (inexact.pixels == 0) return;
    // Without colorsName the wording is about what the format stores exactly; with it, the
    // sentence names that colour set.
    const std::string what =
        target.colorsName.empty()
            ? CountText(inexact.pixels, "pixel has a colour", "pixels have colours") + " that " +
                  std::string(input.format.listText) + " does not store exactly"
            : CountText(inexact.pixels, "pixel has", "pixels have") + " no exact match in the " +
                  std::string(target.colorsName) + " of " + std::string(input.format.listText);
    // The largest change arrives squared: a largest squared change of 50 prints as 7.
    report.Add(what + " (largest difference: " +
               std::to_string(std::lround(std::sqrt(static_cast<double>(inexact.largestSquared)))) +
               ")");
}

void ReportAsmDataSize(uint64_t bytes, CLossReport& report) {
    constexpr uint64_t kAddressSpace = 64 * 1024;
    // Exactly 64 KiB (65536 bytes) still fits and gives no warning; only more does.
    if (bytes <= kAddressSpace) return;
    report.Add("the assembler data is " + std::to_string(bytes) +
               " bytes, more than the 64 KiB a Z80 addresses: an assembler wraps the address "
               "past FFFFh");
}

void ReportSkippedRows(const CLossInput& input, std::span<const int> keptRows, int period,
                       CLossReport& report) {
    const int height = input.picture.Height();
    const ConvertedRows converted{keptRows, period};
    uint64_t skipped = 0;
    // Every row of the full height is checked, not just whole cells: period 8 keeping rows 0, 2, 4
    // and 6 skips 12 of 24 rows.
    for (int y = 0; y < height; ++y) {
        skipped += converted.Keeps(y) ? 0 : 1;
    }
    if (skipped == 0) return;
    report.Add(CountText(skipped, "row is", "rows are") +
               " not converted: " + std::string(input.format.listText) + " keeps rows " +
               ListOfNumbers(keptRows) + " of every " + std::to_string(period));
}

}  // namespace pixmill
