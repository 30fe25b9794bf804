// The fuzz targets' bodies. Each takes one input of any bytes and returns 0; a broken rule
// (a crash, a sanitizer report or a failed Require) ends the process. libFuzzer drives each
// body through its own small entry file, and the replay test runs the seed corpora and the
// inputs that once failed through the same bodies in the normal builds.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace pixmill::fuzz {

// BMP bytes loaded as the picture and as the mask.
int FuzzBmpLoad(std::span<const uint8_t> input);
// PNG bytes loaded as the picture and as the mask; what loaded is saved as PNG and must
// load back to the same block.
int FuzzPngLoad(std::span<const uint8_t> input);
// A flag byte, then a BMP or PNG file: every format and kind meant for the picture's depth
// written to a scratch folder.
int FuzzConvert(std::span<const uint8_t> input);
// A flag byte, a chain of edits, then a BMP or PNG file: the edits applied, the result saved
// as PNG and converted to a format the input chooses.
int FuzzEdit(std::span<const uint8_t> input);
// Format and kind bytes, a width, then a main file and side files: read back by the
// format's decoder; a decoded picture is written and must load again.
int FuzzDecode(std::span<const uint8_t> input);
// Flags, format, dithering and colour bytes, then a BMP or PNG file: the picture fitted to
// the format must convert with no loss of colours or cells.
int FuzzFit(std::span<const uint8_t> input);
// A batch manifest (TOML text): read or refused, and its entries' paths made into a
// dependency rule.
int FuzzManifest(std::span<const uint8_t> input);

struct FuzzTarget {
    std::string_view name;  // the folder names under fuzz/corpus and fuzz/regressions
    int (*run)(std::span<const uint8_t> input);
};

inline constexpr FuzzTarget kFuzzTargets[] = {
    {"bmp_load", FuzzBmpLoad},  {"png_load", FuzzPngLoad}, {"convert", FuzzConvert},
    {"edit", FuzzEdit},         {"decode", FuzzDecode},    {"fit", FuzzFit},
    {"manifest", FuzzManifest},
};

}  // namespace pixmill::fuzz
