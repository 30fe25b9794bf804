// What the benchmark files share: the test picture and a conversion run through the whole
// job, so that every entry measures the same picture the same way.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "picture/BmpImage.h"

namespace pixmill {

// The side of the square picture most entries work on.
inline constexpr int kBenchSide = 4096;

// A width x height picture at 4, 8 or 24 bits. Indexed pictures get a full colour table of
// distinct colours and indexes that change from pixel to pixel, so that every index and
// every plane bit occurs; 24-bit pictures get colour steps of every size crossed by an xor
// texture, with black and nearly black pixels among them, so that every hue, plane bit and
// code occurs and runs of one colour stay short.
std::unique_ptr<BmpImage> MakeBenchPicture(int width, int height, int bits);

// Converts `picture` to `format` in `kind` through the document, as the programs do
// (worker start, conversion, buffered writes, side files), in a folder of its own that is
// removed afterwards. Reports pixels per second and the bytes of all files written per
// second; the label names the format and kind.
void RunConversion(benchmark::State& state, std::unique_ptr<BmpImage> picture, int format,
                   int kind);

}  // namespace pixmill
