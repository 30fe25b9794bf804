#include "convert/LossCheck.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "doc/DibAccess.h"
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

uint32_t SquaredDistance(uint32_t a, uint32_t b) {
    uint32_t sum = 0;
    for (const int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

// Pixels whose colour `target` changes, and the largest change (squared, so that the
// pass over the pixels takes no square roots).
struct InexactPixels {
    uint64_t pixels = 0;
    uint32_t largestSquared = 0;

    void Add(uint32_t color, uint64_t count, TargetColorProc target) {
        const uint32_t wanted = color & 0xFFFFFF;
        const uint32_t stored = target(wanted) & 0xFFFFFF;
        if (count == 0 || stored == wanted) return;
        pixels += count;
        largestSquared = std::max(largestSquared, SquaredDistance(wanted, stored));
    }
};

InexactPixels CountInexactPixels(const BmpImage& picture, TargetColorProc target) {
    InexactPixels inexact;
    if (picture.BitCount() <= 8) {
        const IndexCounts counts = CountIndexes(picture);
        CDibAccess dib;
        dib.Attach(&picture);
        for (size_t index = 0; index < counts.size(); ++index) {
            // An index beyond the table reads as black, as the converters read it.
            const int i = static_cast<int>(index);
            inexact.Add(i < dib.GetColorCount() ? dib.GetPaletteColor(i) : 0, counts[index],
                        target);
        }
        return inexact;
    }
    const CPixelRows rows(picture);
    std::vector<uint32_t> row(static_cast<size_t>(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        rows.ReadColors(y, row);
        for (size_t x = 0; x < row.size();) {
            // A run of one colour is looked at once.
            size_t end = x + 1;
            while (end < row.size() && row[end] == row[x])
                ++end;
            inexact.Add(row[x], end - x, target);
            x = end;
        }
    }
    return inexact;
}

std::string ListOfNumbers(std::span<const int> numbers) {
    std::string text;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) text += (i + 1 == numbers.size()) ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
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

namespace pixmill {

void ReportInexactPixels(const CLossInput& input, std::string_view colorsName,
                         TargetColorProc target, CLossReport& report) {
    const InexactPixels inexact = CountInexactPixels(input.picture, target);
    if (inexact.pixels == 0) return;
    report.Add(Plural(inexact.pixels, "pixel has", "pixels have") + " no exact match in the " +
               std::string(colorsName) + " of " + std::string(input.format.listText) +
               " (largest difference: " +
               std::to_string(std::lround(std::sqrt(static_cast<double>(inexact.largestSquared)))) +
               ")");
}

void ReportSkippedRows(const CLossInput& input, std::span<const int> keptRows, int period,
                       CLossReport& report) {
    const int height = input.picture.Height();
    uint64_t skipped = 0;
    for (int y = 0; y < height; ++y) {
        if (std::find(keptRows.begin(), keptRows.end(), y % period) == keptRows.end()) ++skipped;
    }
    if (skipped == 0) return;
    report.Add(Plural(skipped, "row is", "rows are") +
               " not converted: " + std::string(input.format.listText) + " keeps rows " +
               ListOfNumbers(keptRows) + " of every " + std::to_string(period));
}

}  // namespace pixmill
