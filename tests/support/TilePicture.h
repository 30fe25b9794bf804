// A small picture of repeated and mirrored characters, and the cells where each character
// first appears for every way of leaving out repeats:
//   A    B    A<>  A
//   B^v  C    A+   B        (<> left-right, ^v top-bottom, + both)
// A and B look different mirrored either way, C is symmetric. Colour 2 (C's border and
// parts of A) is one no target keeps exactly, so some of those cells' border pixels change
// in every format and others do not.
#pragma once

#include <cstdint>
#include <vector>

#include "base/TileMap.h"

namespace pixmill::test {

inline constexpr int kTilePictureWidth = 32;
inline constexpr int kTilePictureHeight = 16;

// The picture as a 4-bit BMP file with four colours.
std::vector<uint8_t> MakeTilePicture();

// Where each character first appears when the characters are taken as `mode` says.
std::vector<CellPosition> TilePictureFirstCells(TileMode mode);

}  // namespace pixmill::test
