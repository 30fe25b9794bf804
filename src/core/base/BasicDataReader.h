// Reading BASIC program text back as the MZ-2200 BASIC outputs write it: numbered REM lines
// and numbered DATA lines of decimal values separated by "," (no space), at most 16 to a
// line, the lines numbered from a first number in fixed steps. Lines end with CR LF (a bare
// LF is taken too). Every refusal says the line and what was expected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "base/TextScanner.h"

namespace pixmill {

// "<number> REM <text>" with exactly this number and text.
Status ExpectRemLine(CTextScanner& scanner, int number, std::string_view text);
// "<number> REM " and the rest of the line as `text`.
Status ReadRemLine(CTextScanner& scanner, int number, std::string& text);
// "<number> REM " alone, leaving the scanner on the text after it.
Status ExpectRemStart(CTextScanner& scanner, int number);

// Exactly `count` values (each 0 to 255) on DATA lines numbered firstNumber, firstNumber
// + step, ..., each line filled with 16 values before the next starts.
Status ReadDataLines(CTextScanner& scanner, int firstNumber, int step, size_t count,
                     std::vector<uint8_t>& values);

}  // namespace pixmill
