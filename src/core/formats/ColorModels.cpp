/*
 * Defines the colour model constants that the format table points to. They use designated
 * initialisers, so any field not named keeps the default member value of ColorModel. Two helpers
 * make the shapes that recur: character formats with their own palette in 8 x 8 cells, and direct
 * formats with no palette. Fixed palettes get a function from palette position to a 0xRRGGBB
 * colour, together with the count of positions.
 */
#include "formats/ColorModels.h"

#include "formats/console/Fc4.h"
#include "formats/mz/PixelCodes.h"

namespace pixmill {

namespace {

using enum ColorModel::Palette;

constexpr ComponentBits kAny{8, 8, 8};
constexpr ComponentBits k555{5, 5, 5};
constexpr ComponentBits k444{4, 4, 4};

// This gives an own palette of `colors` entries in 8 x 8 character cells, while transparency and
// the fixed-palette fields stay at their defaults.
constexpr ColorModel Characters(int colors, ComponentBits grid) {
    return {.palette = Own,
            .colors = colors,
            .grid = grid,
            .cellWidth = 8,
            .cellHeight = 8,
            .characters = true};
}

// No palette and zero colours, so each pixel is a colour on `grid` itself.
constexpr ColorModel Direct(ComponentBits grid, bool blackIsTransparent = false) {
    return {.palette = None, .colors = 0, .grid = grid, .blackIsTransparent = blackIsTransparent};
}

uint32_t FcColor(int position) {
    return FcDecodeColor(position);
}

// Position 0 black, 1 white: what the one-plane and Picross readers give back.
uint32_t BlackOrWhite(int position) {
    // Any non-zero position gives white; with fixedCount 2, only positions 0 and 1 are asked for.
    return position != 0 ? 0xFFFFFFu : 0u;
}

// The colour of MZ-2200 plane bits: blue 1, red 2, green 4.
uint32_t DigitalColor(int code) {
    // Each set plane bit turns its whole channel on, so all three bits give white 0xFFFFFF and
    // none gives black.
    return ((code & kRedPlane) ? 0xFF0000u : 0u) | ((code & kGreenPlane) ? 0x00FF00u : 0u) |
           ((code & kBluePlane) ? 0x0000FFu : 0u);
}

}  // namespace

// Chooses 4 colours from the fixed table of kFcPaletteCount entries that FcDecodeColor decodes, in
// 8 x 8 character cells.
constexpr ColorModel kFcColors{.palette = Fixed,
                               .colors = 4,
                               .grid = kAny,
                               .fixedColor = FcColor,
                               .fixedCount = kFcPaletteCount,
                               .cellWidth = 8,
                               .cellHeight = 8,
                               .characters = true};
constexpr ColorModel kBgr555Characters4 = Characters(4, k555);
constexpr ColorModel kRgb444Characters4 = Characters(4, k444);
constexpr ColorModel kRgb444Characters16 = Characters(16, k444);
constexpr ColorModel kBgr555Characters16 = Characters(16, k555);
constexpr ColorModel kBgr555Characters256 = Characters(256, k555);
constexpr ColorModel kBgr555Direct = Direct(k555);
// The 32-bit palette holds any colour, but the 16-bit one keeps 5 bits of each; black is
// transparent in both.
constexpr ColorModel kPs2Indexed16{
    .palette = Own, .colors = 16, .grid = k555, .cellWidth = 2, .blackIsTransparent = true};
// Unlike the 16-colour model, this one names no cellWidth, so the ColorModel default holds.
constexpr ColorModel kPs2Indexed256{
    .palette = Own, .colors = 256, .grid = k555, .blackIsTransparent = true};
constexpr ColorModel kPs2Direct15 = Direct(k555, /*blackIsTransparent=*/true);
// This is transparent black like the 15-bit model, but on the 8-bit grid any colour passes.
constexpr ColorModel kPs2Direct24 = Direct(kAny, /*blackIsTransparent=*/true);
// Two fixed positions, 0 black and 1 white, with keepTableOrder set as for the MZ-2200 eight
// colours.
constexpr ColorModel kBlackAndWhite{.palette = Fixed,
                                    .colors = 2,
                                    .grid = kAny,
                                    .fixedColor = BlackOrWhite,
                                    .fixedCount = 2,
                                    .keepTableOrder = true};
// The cell is 8 wide with `characters` left at its default, unlike the 8 x 8 character models.
constexpr ColorModel kMz2500Palette16{.palette = Own, .colors = 16, .grid = k444, .cellWidth = 8};
constexpr ColorModel kGrb332Direct = Direct({3, 3, 2});
constexpr ColorModel kBgr233Direct = Direct({2, 3, 3});
constexpr ColorModel kRgb565Direct = Direct({5, 6, 5});
// The grid is one bit a component, matching the on-or-off channels that DigitalColor builds.
constexpr ColorModel kMz2200DigitalColors{.palette = Fixed,
                                          .colors = 8,
                                          .grid = {1, 1, 1},
                                          .fixedColor = DigitalColor,
                                          .fixedCount = 8,
                                          .keepTableOrder = true};

}  // namespace pixmill
