// Paths and names of a conversion: extension removal, side-file paths and the data name
// that goes into generated text.
#pragma once

#include <cstddef>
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
std::string SidePath(std::string_view outPath, std::string_view extension);

// The data name written into outputs: `name` cut to 59 bytes at a UTF-8 character
// boundary, control characters (CR, LF, tab ...) replaced by "_" so that a name cannot
// break out of a comment line.
std::string CleanDataName(std::string_view name);
// The default data name: the document title without its extension, cleaned as above.
std::string MakeDataName(std::string_view title);

// The data name where it stands as a C identifier (an array name): every ASCII byte that
// cannot be part of an identifier becomes "_", and a leading digit gets a "_" in front.
// Bytes of non-ASCII characters are kept (C accepts them in identifiers).
std::string CIdentifier(std::string_view name);

}  // namespace pixmill
