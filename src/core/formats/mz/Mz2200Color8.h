// MZ-2200 eight-colour picture data (format 25): the blue, red and green planes, one bit
// per dot (a component greater than 1 sets it), in one of three kinds:
// - BIN: three plane files of raw bytes, 8 dots to a byte with the leftmost dot in bit 0,
//   rows from the top, each row rounded up to whole bytes;
// - MZT: the same files, each behind a 128-byte MZT tape header;
// - ASM: one assembler file: a mask block when there is a mask, then the blue, red and
//   green blocks of "\tDW " words.
// The plane files stand in for the output path, which the BIN and MZT kinds never write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pixmill {

inline constexpr size_t kMztHeaderSize = 128;

// The path of one plane file: in the output's file name (never in its folders) every
// `extension` (".bin", ".mzt") gets the plane letter in front: pic.bin -> picB.bin. A
// name without that extension text gets the letter before its last extension, or at its
// end when it has none (pic.BIN -> picB.BIN, pic -> picB), so the planes never share a
// file.
std::string PlaneFilePath(std::string_view outPath, std::string_view extension, char letter);

// The MZT header of a plane file: machine-code attribute, a 16-byte name field (the
// output file's name up to its first "." or its end, the plane letter, then 0Dh), 0Dh,
// the plane's size, load address C000h, execution address 00B1h, and a zero comment.
std::array<uint8_t, kMztHeaderSize> MakeMztHeader(std::string_view fileName, char letter,
                                                  uint16_t size);

}  // namespace pixmill
