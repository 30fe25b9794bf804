// Z80 assembler text as the MZ-2200 outputs write it: comment lines "\t; text" and data
// lines "\tDW " holding 16-bit words, each written "0%04Xh" (a leading 0 so that the
// assembler reads a number, four upper-case hexadecimal digits and h), separated by ", ",
// at most 16 to a line. Every line ends with CR LF.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pixmill {

// Appends "\t; " `text` "\r\n".
void AppendAsmComment(std::string& out, std::string_view text);

// Appends one word as "0%04Xh".
void AppendAsmWord(std::string& out, uint16_t word);

// Appends words as "\tDW " lines. The counter of the open line runs across Add calls, so
// words given row by row still fill lines of 16; EndLine closes the open line, and the
// next word starts a new one.
class CDwLineWriter {
  public:
    static constexpr int kWordsPerLine = 16;

    explicit CDwLineWriter(std::string& out) : m_out(out) {}
    CDwLineWriter(const CDwLineWriter&) = delete;
    CDwLineWriter& operator=(const CDwLineWriter&) = delete;

    void Add(uint16_t word);
    void Add(std::span<const uint16_t> words);
    // Writes the CR LF of the open line, if there is one.
    void EndLine();

  private:
    std::string& m_out;
    int m_nCount = 0;  // words on the open line; 0 when no line is open
};

}  // namespace pixmill
