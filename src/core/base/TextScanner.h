// Reading the text kinds back (C source, assembler, BASIC): a scanner over the file's text
// that knows its line number, so every refusal says where and what was expected
// ("out.c: line 12: expected a number or '}'"), and a reader for the C arrays convert
// writes. It never reads outside the text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/Status.h"

namespace pixmill {

class CTextScanner {
  public:
    CTextScanner(std::string_view text, std::string fileName);

    int Line() const { return m_nLine; }
    bool AtEnd() const { return m_nAt >= m_text.size(); }
    // The text not read yet.
    std::string_view Rest() const { return m_text.substr(m_nAt); }

    // Skips blanks (spaces, tabs, CR, LF).
    void SkipSpace();
    // Skips blanks and C "//" comments.
    void SkipSpaceAndComments();
    // Consumes `literal` when it comes next; false (and nothing consumed) otherwise.
    bool Accept(std::string_view literal);
    // Accept, or the error "expected 'literal'".
    Status Expect(std::string_view literal);
    // The rest of the current line without its line end (LF or CR LF), and moves past it.
    std::string_view ReadLine();
    // A number: "0x" and hexadecimal digits, or decimal digits with an optional "-".
    Status ReadNumber(int64_t& value);
    // Letters, digits and "_", starting with a letter or "_".
    Status ReadIdentifier(std::string& identifier);

    // "FILE: line N: expected WHAT" at the current place.
    Status Expected(std::string_view what) const;
    // "FILE: line N: MESSAGE".
    Status Error(std::string_view message) const;

  private:
    void Advance(size_t count);

    std::string_view m_text;
    std::string m_strFileName;
    size_t m_nAt = 0;
    int m_nLine = 1;
};

// A C array as convert writes it: "TYPE NAME[SIZE] =" ("[ 4 ]" and "[96 * 64]" too),
// "{" on the same or the next line, values separated by commas (one after the last is
// allowed), "//" comments anywhere, then "};".
struct CArrayText {
    std::string type;  // "unsigned char", "const unsigned short" ...
    std::string name;
    int64_t declaredSize = 0;  // the product of the size's factors
    std::vector<int64_t> values;
    int line = 0;  // where the declaration starts
};

// Reads the next array declaration and its values, each of which must lie in 0..largest.
Status ReadCArray(CTextScanner& scanner, CArrayText& array, int64_t largest);

}  // namespace pixmill
