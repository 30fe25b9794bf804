// 1D to 2D: regroups the 8 x 8 tiles of a 4- or 8-bit picture so that the tiles of each
// character (sprite) of a sheet become consecutive in reading order. Also the rules of the
// character size dialog, kept here so that the desktop program's dialog and the tests share
// them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

// Reads the characters of `charWidth` x `charHeight` pixels (whole tiles count: 20 is used
// as 16) band by band from the top, each band character by character from the left, each
// character tile row by tile row, and writes the tiles in that order to consecutive tile
// places of the picture in reading order. Size, depth, header and palette stay.
//
// Places that no tile is written to keep the pixels the picture had there: the tiles
// beyond the last character copied, and the rows below the last whole band. So characters
// of 8 x 8, or as wide as the picture and 8 high, leave the picture as it was.
//
// Refused, with `result` left alone: a picture that is not 4 or 8 bits per pixel, a
// character width or height below 8, a picture narrower than 8 pixels or whose width is not
// a multiple of 8 (its tiles would not line up with its rows). May throw std::bad_alloc.
Status Remap1Dto2D(const BmpImage& source, int charWidth, int charHeight,
                   std::unique_ptr<BmpImage>& result);

// The character size dialog: the value taken from an edit's text on OK, as atoi reads it
// (leading blanks, a sign, digits; 0 when there are none). Only the first line counts and
// only its first 999 characters; values beyond the range of int are held at its ends.
int CharSizeFromText(std::string_view text);

// The value after a spin button's step: the stored value minus the reported delta (the up
// arrow reports a negative one), never below 0 and held at the top of int. The spin starts
// from the stored value, not from what was typed into the edit since.
int CharSizeAfterSpin(int value, int delta);

// The text the dialog puts into the edit for a value.
std::string CharSizeText(int value);

}  // namespace pixmill
