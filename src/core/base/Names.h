// Paths and names of a conversion: extension removal, side-file paths and the data name
// that goes into generated text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pixmill {

// Buffer sizes of paths and names, terminator included.
inline constexpr size_t kMaxPathBuffer = 1000;
inline constexpr size_t kMaxNameBuffer = 60;

// Removes a trailing extension of at most three characters, in place: "a.bin" -> "a",
// "a.png.bin" -> "a.png", "my.picture" stays as it is. Strings shorter than 3 are kept.
void StripExtension(char* text);
void StripExtension(std::string& text);

// The path of a side file: `outPath` without its extension, plus `extension` (".dat").
// Only the file name loses its extension, never a folder ("x.d/f" gives "x.d/f.dat").
std::string SidePath(std::string_view outPath, std::string_view extension);

// The data name written into outputs: `name` cut to 59 bytes at a UTF-8 character
// boundary, control characters (CR, LF, tab ...) replaced by "_" so that a name cannot
// break out of a comment line.
std::string CleanDataName(std::string_view name);
// The default data name: the document title without its extension, cleaned as above.
std::string MakeDataName(std::string_view title);

// The data name where it stands as a C or C++ identifier (an array name), for every
// compiler of the targets:
// - ASCII letters, digits and "_" stay; every other character (a whole UTF-8 sequence, or
//   one byte that is not valid UTF-8) becomes "_", and a run of them becomes one "_";
// - a name that does not start with a letter gets "pic" in front ("pic_" before a digit),
//   so it is never empty and never one of the names reserved to the implementation;
// - a C or C++ keyword, "main", a name compilers hold before the file ("linux", "unix",
//   "std"), or a name in `declared` (the file's own other names) gets "_" appended until
//   it is free.
std::string CIdentifier(std::string_view name, std::span<const std::string_view> declared = {});

// The data name in a "//" comment line: a name ending in a backslash (or the trigraph
// "??/") would join the next line to the comment, so that last character becomes "_".
std::string CCommentText(std::string_view name);

}  // namespace pixmill
