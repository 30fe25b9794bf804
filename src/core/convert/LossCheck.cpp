#include "convert/LossCheck.h"

#include <cmath>

#include "doc/PixelRows.h"

namespace pixmill {

namespace {

std::string Plural(uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

double Distance(uint32_t a, uint32_t b) {
    double sum = 0;
    for (const int shift : {0, 8, 16}) {
        const double d = static_cast<double>((a >> shift) & 0xFF) - ((b >> shift) & 0xFF);
        sum += d * d;
    }
    return std::sqrt(sum);
}

}  // namespace

CLossReport CheckLoss(const CLossInput& input) {
    CLossReport report;
    if (input.format.checkLoss != nullptr) input.format.checkLoss(input, report);
    return report;
}

void ReportPartialCells(const CLossInput& input, int cellWidth, int cellHeight,
                        CLossReport& report) {
    const int width = input.picture.Width();
    const int height = input.picture.Height();
    if (width >= cellWidth && width % cellWidth != 0) {
        const auto columns = static_cast<uint64_t>(width % cellWidth);
        report.Add("the last " + Plural(columns, "column is", "columns are") +
                   " not converted: width " + std::to_string(width) + " is not a multiple of " +
                   std::to_string(cellWidth));
    }
    if (height >= cellHeight && height % cellHeight != 0) {
        const auto rows = static_cast<uint64_t>(height % cellHeight);
        report.Add("the last " + Plural(rows, "row is", "rows are") + " not converted: height " +
                   std::to_string(height) + " is not a multiple of " + std::to_string(cellHeight));
    }
}

IndexCounts CountIndexes(const BmpImage& picture) {
    IndexCounts counts{};
    if (picture.BitCount() > 8) return counts;
    const CPixelRows rows(picture);
    std::vector<uint8_t> row(static_cast<size_t>(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        rows.ReadIndexes(y, row);
        for (const uint8_t index : row) {
            ++counts[index];
        }
    }
    return counts;
}

void ReportIndexesAbove(const CLossInput& input, const IndexCounts& counts, int bits,
                        CLossReport& report) {
    const size_t limit = size_t{1} << bits;
    uint64_t pixels = 0;
    for (size_t index = limit; index < counts.size(); ++index) {
        pixels += counts[index];
    }
    if (pixels == 0) return;
    report.Add(Plural(pixels, "pixel uses a colour index", "pixels use colour indexes") +
               " above " + std::to_string(limit - 1) + ", which " +
               std::string(input.format.listText) + " stores in " + std::to_string(bits) +
               (bits == 1 ? " bit" : " bits"));
}

void ReportColorTableSize(const CLossInput& input, int bits, CLossReport& report) {
    const int colors = input.picture.ColorCount();
    if (colors <= (1 << bits)) return;
    report.Add("the picture has " + std::to_string(colors) + " colours; " +
               std::string(input.format.listText) + " keeps the low " + std::to_string(bits) +
               " bits of each index");
}

void ReportInexactColors(std::string_view paletteName, const std::vector<uint32_t>& colors,
                         const std::vector<uint32_t>& matched, CLossReport& report) {
    uint64_t inexact = 0;
    double largest = 0;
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

namespace {

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

}  // namespace

void ReportInexactPixels(const CLossInput& input, uint32_t (*toValue)(uint32_t color),
                         uint32_t (*toColor)(uint32_t value), CLossReport& report) {
    const CPixelRows rows(input.picture);
    std::vector<uint32_t> row(static_cast<size_t>(input.picture.Width()));
    uint64_t inexact = 0;
    uint32_t largest = 0;
    // Pictures repeat colours in runs; the last colour's result is kept.
    uint32_t lastColor = 0;
    uint32_t lastDistance = SquaredDistance(0, toColor(toValue(0)));
    for (int y = 0; y < input.picture.Height(); ++y) {
        rows.ReadColors(y, row);
        for (const uint32_t color : row) {
            if (color != lastColor) {
                lastColor = color;
                lastDistance = SquaredDistance(color, toColor(toValue(color)));
            }
            inexact += lastDistance != 0;
            largest = std::max(largest, lastDistance);
        }
    }
    if (inexact == 0) return;
    report.Add(Plural(inexact, "pixel has a colour", "pixels have colours") + " that " +
               std::string(input.format.listText) +
               " does not store exactly (largest difference: " +
               std::to_string(std::lround(std::sqrt(static_cast<double>(largest)))) + ")");
}

}  // namespace pixmill
