/*
 * Writes Z80 assembler text into a caller's string: comment lines, hex words, and DW lines whose
 * word count carries across Add calls.
 */
#include "base/AsmDataLines.h"

#include "base/TextFormat.h"

namespace pixmill {

void AppendAsmComment(std::string& out, std::string_view text) {
    out += "\t; ";
    out += text;
    out += "\r\n";
}

void AppendAsmWord(std::string& out, uint16_t word) {
    out += '0';
    AppendHexDigits(out, word, 4);
    out += 'h';
}

void CDwLineWriter::Add(uint16_t word) {
    // Lines close lazily: the 17th word ends the full one, and the caller ends the last line with
    // EndLine.
    if (m_nCount == kWordsPerLine) EndLine();
    m_out += m_nCount == 0 ? "\tDW " : ", ";
    AppendAsmWord(m_out, word);
    ++m_nCount;
}

void CDwLineWriter::Add(std::span<const uint16_t> words) {
    for (const uint16_t word : words) {
        Add(word);
    }
}

void CDwLineWriter::EndLine() {
    if (m_nCount == 0) return;
    m_out += "\r\n";
    m_nCount = 0;
}

}  // namespace pixmill
