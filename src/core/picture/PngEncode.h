// Writes 8-bit RGBA pixels as a PNG (colour type 6, no interlace) on all cores. The rows are
// taken, filtered and deflated a strip at a time, each strip on whichever thread is free,
// so no copy of the whole picture is made; the strips' deflate streams are joined into the
// one zlib stream of the file as they finish.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/Progress.h"

namespace pixmill {

// How hard deflate works: `fast` for speed, `standard` for files no larger than the usual
// tools make at their highest level in a fraction of their time, `best` for the smallest
// files.
enum class PngLevel : uint8_t { Fast, Standard, Best };

struct PngLevelName {
    PngLevel level;
    std::string_view name;
};
// The names the user gives the levels, in order from fast to best.
inline constexpr std::array<PngLevelName, 3> kPngLevelNames = {
    {{PngLevel::Fast, "fast"}, {PngLevel::Standard, "default"}, {PngLevel::Best, "best"}}};

// The level of a name from kPngLevelNames; nothing for another name.
std::optional<PngLevel> PngLevelFromName(std::string_view name);

// Gives row y (0 = top) as width x 4 bytes, red, green, blue, alpha: a pointer to the row
// where it already is, or `scratch` (room for the row) filled with it. Called from several
// threads at once, in any order, for some rows more than once; it must not throw.
using RgbaRowSource = std::function<const uint8_t*(uint32_t y, std::span<uint32_t> scratch)>;

// Rows of a picture `width` pixels wide that the encoder filters and deflates together as
// one strip (the last strip may hold fewer).
uint32_t PngStripRows(uint32_t width);

// Appends the PNG of the width x height pixels `rows` gives to `out`. `progress` is told,
// always on the caller's thread, once for each row filtered and once for each row deflated
// (2 x height in all); when it returns false the encoding stops. False with `error` set on
// failure or stop; `out` is then as it was. Width and height must have passed
// CheckDimensions.
bool EncodeRgbaPng(const RgbaRowSource& rows, uint32_t width, uint32_t height, PngLevel level,
                   std::vector<uint8_t>& out, std::string& error,
                   const ProgressCallback& progress = {});

}  // namespace pixmill
