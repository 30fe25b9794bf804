// Pieces of generated C source: the comment lines that open a file and the line that
// declares an array and opens its initializer.
#pragma once

#include <string>
#include <string_view>

namespace pixmill {

// "<lead><title>\n<lead><name>\n<lead><width> x <height> dot\n": what the data is, its
// name and the picture size. `lead` is the comment start ("// " or "//\t").
void AppendCHeaderLines(std::string& out, std::string_view lead, std::string_view title,
                        std::string_view name, int width, int height);

// "<type> <name><size> =\n{\n", or "<type> <name><size> = {\n" when the brace stands on the
// declaration line. `size` is the bracketed size as the format writes it ("[ 16 ]").
void AppendCArrayOpening(std::string& out, std::string_view type, std::string_view name,
                         std::string_view size, bool braceOnSameLine);

// "[<count>]", and "[ <count> ]" with the spaces some formats put in palette sizes.
std::string CArraySize(long long count);
std::string CArraySizeSpaced(long long count);

}  // namespace pixmill
