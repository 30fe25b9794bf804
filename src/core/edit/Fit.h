// Fitting any picture to a format's colours: palette choice in the Oklab space on the
// format's colour grid (or from its fixed table), then dithering, so that the result is a
// picture the format stores exactly: no loss warning, and decode gives it back.
//
// Deterministic: the same picture and settings give the same bytes on every run, with no
// randomness and no threads.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "base/ColorModel.h"
#include "base/Progress.h"
#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

enum class DitherMode {
    Default,   // ordered (bayer4) for character formats, floyd for bitmap formats
    None,      // nearest colour
    Bayer2,    // ordered, 2 x 2 threshold matrix
    Bayer4,    // 4 x 4
    Bayer8,    // 8 x 8
    Floyd,     // Floyd-Steinberg error diffusion, serpentine
    Atkinson,  // Atkinson error diffusion (3/4 of the error passed on)
};

struct FitSettings {
    DitherMode mode = DitherMode::Default;
    int strengthPercent = 100;  // 0 (no dithering) to 100
    int colors = 0;             // at most this many colours; 0: as many as the format allows
};

struct DitherModeName {
    std::string_view name;
    DitherMode mode;
};
// "default", "none", "bayer2", "bayer4", "bayer8", "floyd", "atkinson".
std::span<const DitherModeName> DitherModeNames();
// Any case; nullopt for an unknown name.
std::optional<DitherMode> DitherModeFromName(std::string_view name);

// The most colours `settings` may ask of `model` (0 when the model has no limit): a
// request of more is refused by FitPicture.
int MaxFitColors(const ColorModel& model);

// Fits `source` (any depth) to `model`. Pixels whose `mask` pixel has blue 0 (as the
// formats that store transparency read it; places outside the mask too) are transparent:
// they take no part in the palette choice. `mask` may be null.
//
// The result is a new picture of whole cells of the model:
// - Own and Fixed palettes: 4 bits (up to 16 colours) or 8 bits, whose colour table holds
//   the chosen colours, each a colour the format stores exactly;
// - direct colour: 24 bits, every pixel on the grid; with settings.colors, at most that
//   many colours.
// Refused (with the cause) for a picture smaller than one cell, a strength outside 0-100
// or more colours than the model allows. `progress` is told the rows done; when it returns
// false the fit stops with an error and `result` is untouched.
Status FitPicture(const BmpImage& source, const BmpImage* mask, const ColorModel& model,
                  const FitSettings& settings, std::unique_ptr<BmpImage>& result,
                  const ProgressCallback& progress = {});

}  // namespace pixmill
