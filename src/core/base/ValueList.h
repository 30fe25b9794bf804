// The body of a C array initializer, written value by value: converters say which values
// and what comments go where; the separators, line breaks and the missing comma after
// the last value are made here once.
//
//   \t0x12, 0x34, 0x56, 0x78,          perLine values to a line, "," after each
//   \t0x9A, 0xBC                       ... except the last one, which ends the line
//   };
//
// The line breaks follow a running count of the values over the whole list, not the rows
// of a picture; every `perBlock` values an empty line (without a tab) follows.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/RawFile.h"

namespace pixmill {

struct ValueLayout {
    int digits = 2;    // hexadecimal digits per value: 2 gives "0x%02X"
    int perLine = 8;   // values to a line (1 or more)
    int perBlock = 0;  // values between empty lines, a multiple of perLine; 0 for none
};

class CValueListWriter {
  public:
    // Starts the list with its tab; nothing reaches `file` before Finish or a full buffer.
    CValueListWriter(CRawFile& file, const ValueLayout& layout);
    CValueListWriter(const CValueListWriter&) = delete;
    CValueListWriter& operator=(const CValueListWriter&) = delete;

    void Value(uint32_t value);
    void Values(std::span<const uint32_t> values);
    void Values(std::span<const uint8_t> values);
    // Text that stands before the next value, after the separator of the previous one
    // ("// Character no.3\n\t"). It must end where a value may begin.
    void Insert(std::string_view text);
    // Ends the last line (an empty list has only its tab) and writes `closing`.
    void Finish(std::string_view closing = "};\n");

    uint64_t Count() const { return m_nCount; }

  private:
    template <typename T>
    void PutValues(std::span<const T> values);
    void Append(std::string_view text);
    void Separate();
    void Flush();

    CRawFile& m_file;
    ValueLayout m_layout;
    std::vector<char> m_buffer;  // text not yet handed to the file
    size_t m_nUsed = 0;
    uint64_t m_nCount = 0;
    int m_nInLine = 0;        // values on the current line
    int m_nInBlock = 0;       // values since the last empty line
    bool m_bPending = false;  // a value waits for its separator
};

}  // namespace pixmill
