// Tells BMP files from PNG files by their first bytes. The loader is chosen by the file name
// where it ends in .bmp or .png, so a file whose content is of the other type would otherwise
// get the wrong loader's complaint ("no BM signature" for a PNG named .bmp); this check names
// what the file is. Any other name (no extension, /dev/stdin, a FIFO) goes by the first bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/Status.h"

namespace pixmill {

enum class PictureFileType { Bmp, Png, Unknown };

// The type the first bytes of a file show: "BM" or "BA" (an OS/2 bitmap array, which the
// BMP reader refuses with its own message) is BMP, the 8-byte PNG signature is PNG.
PictureFileType SniffPictureType(std::span<const uint8_t> head);

// The type a name stands for: PNG when it ends in ".png", BMP when it ends in ".bmp" (in
// any case), Unknown for every other name. A whole path gives the same answer as its file
// name.
PictureFileType PictureTypeByName(std::string_view fileName);

// The type the loader is chosen by: the name's, or for a name of neither type the one its
// first bytes show.
PictureFileType PictureTypeOf(std::string_view fileName, std::span<const uint8_t> head);

// Ok when the first bytes show the type the name chooses, or a BMP or PNG file for a name
// that chooses neither. Otherwise the message says what
// the file is, without the file name (the caller puts it in front):
//   "is a PNG file, not a BMP file (its name does not end in .png)"
//   "is a BMP file, not a PNG file (its name ends in .png)"
//   "file is empty"
//   "not a BMP or PNG file"
Status CheckPictureType(std::string_view fileName, std::span<const uint8_t> head);

}  // namespace pixmill
