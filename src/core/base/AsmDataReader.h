// Reading Z80 assembler text back as the MZ-2200 outputs write it: comment lines
// "\t; text" and data lines "\tDW " of 16-bit words written "0%04Xh", separated by ", ",
// at most 16 to a line. Lines end with CR LF (a bare LF is taken too). Every refusal says
// the line and what was expected.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"
#include "base/TextScanner.h"

namespace pixmill {

// The end of a line: CR LF, LF, or the end of the text.
Status ExpectLineEnd(CTextScanner& scanner);

// A comment line whose text is exactly `text`.
Status ExpectAsmComment(CTextScanner& scanner, std::string_view text);
// A comment line; `text` is what follows "\t; ".
Status ReadAsmComment(CTextScanner& scanner, std::string& text);

// Whether a data line comes next.
bool AtDwLine(const CTextScanner& scanner);
// One data line: its words are appended to `words`.
Status ReadDwLine(CTextScanner& scanner, std::vector<uint16_t>& words);
// Data lines up to the next line that is no data line (or the end), all their words.
Status ReadDwLines(CTextScanner& scanner, std::vector<uint16_t>& words);
// Exactly `count` words on data lines of up to 16, lines filled before a new one starts
// (as the writer runs words on): `words` gets them.
Status ReadDwWords(CTextScanner& scanner, size_t count, std::vector<uint16_t>& words);

// Nothing but blank space up to the end of the text.
Status ExpectTextEnd(CTextScanner& scanner);

}  // namespace pixmill
