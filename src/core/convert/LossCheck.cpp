#include "convert/LossCheck.h"

#include <algorithm>
#include <array>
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

// What each 8-bit value of one component shows as, and its squared error, for a target
// that keeps every component on its own.
struct ComponentTable {
    std::array<uint32_t, 256> shown{};
    std::array<uint32_t, 256> squaredError{};
};

std::array<ComponentTable, 3> MakeComponentTables(uint32_t (*toValue)(uint32_t),
                                                  uint32_t (*toColor)(uint32_t)) {
    std::array<ComponentTable, 3> tables;
    for (size_t c = 0; c < 3; ++c) {
        const int shift = 8 * static_cast<int>(c);
        for (uint32_t v = 0; v < 256; ++v) {
            const uint32_t shown = toColor(toValue(v << shift)) & (0xFFu << shift);
            const int error = static_cast<int>(v) - static_cast<int>(shown >> shift);
            tables[c].shown[v] = shown;
            tables[c].squaredError[v] = static_cast<uint32_t>(error * error);
        }
    }
    return tables;
}

}  // namespace

void ReportInexactPixels(const CLossInput& input, uint32_t (*toValue)(uint32_t color),
                         uint32_t (*toColor)(uint32_t value), CLossReport& report) {
    // The targets' words keep each component on its own, except that a colour whose
    // components all drop to 0 may be stored otherwise (the darkest blue instead of black
    // for every colour value but 0): that case asks the target itself.
    const std::array<ComponentTable, 3> tables = MakeComponentTables(toValue, toColor);
    const CPixelRows rows(input.picture);
    std::vector<uint32_t> row(static_cast<size_t>(input.picture.Width()));
    uint64_t inexact = 0;
    uint32_t largest = 0;
    for (int y = 0; y < input.picture.Height(); ++y) {
        rows.ReadColors(y, row);
        for (const uint32_t color : row) {
            const uint32_t blue = color & 0xFF;
            const uint32_t green = color >> 8 & 0xFF;
            const uint32_t red = color >> 16 & 0xFF;
            const uint32_t shown =
                tables[0].shown[blue] | tables[1].shown[green] | tables[2].shown[red];
            const uint32_t distance = shown == 0 && color != 0
                                          ? SquaredDistance(color, toColor(toValue(color)))
                                          : tables[0].squaredError[blue] +
                                                tables[1].squaredError[green] +
                                                tables[2].squaredError[red];
            inexact += distance != 0;
            largest = std::max(largest, distance);
        }
    }
    if (inexact == 0) return;
    report.Add(Plural(inexact, "pixel has a colour", "pixels have colours") + " that " +
               std::string(input.format.listText) +
               " does not store exactly (largest difference: " +
               std::to_string(std::lround(std::sqrt(static_cast<double>(largest)))) + ")");
}

}  // namespace pixmill
