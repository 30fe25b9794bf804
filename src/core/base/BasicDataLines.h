// BASIC program text as the MZ-2200 BASIC outputs write it: numbered REM lines and
// numbered DATA lines of decimal values ("%u") separated by "," without a space, at most
// 16 values to a line, numbered from a first number in fixed steps. Every line ends with
// CR LF. Line numbers never pass kMaxLineNumber (Narrow.h): callers check the numbers of
// their last lines with LineNumber before they write anything.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pixmill {

// Appends "<number> REM <text>\r\n".
void AppendRemLine(std::string& out, int number, std::string_view text);

class CDataLineWriter {
  public:
    static constexpr int kValuesPerLine = 16;

    // DATA lines for `valueCount` values.
    static int64_t LineCount(int64_t valueCount);

    CDataLineWriter(std::string& out, int firstNumber, int step);
    CDataLineWriter(const CDataLineWriter&) = delete;
    CDataLineWriter& operator=(const CDataLineWriter&) = delete;

    // Adds a value; a full line is ended first and a new numbered line begun.
    void Add(unsigned value);
    // Writes the CR LF of the open line, if there is one.
    void EndLine();

  private:
    std::string& m_out;
    int m_nFirst;
    int m_nStep;
    int64_t m_nLines = 0;  // lines begun so far
    int m_nCount = 0;      // values on the open line; 0 when no line is open
};

}  // namespace pixmill
