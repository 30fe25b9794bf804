#include "base/BasicDataLines.h"

#include "base/Narrow.h"
#include "base/TextFormat.h"

namespace pixmill {

void AppendRemLine(std::string& out, int number, std::string_view text) {
    AppendDecimal(out, number);
    out += " REM ";
    out += text;
    out += "\r\n";
}

int64_t CDataLineWriter::LineCount(int64_t valueCount) {
    return (valueCount + kValuesPerLine - 1) / kValuesPerLine;
}

CDataLineWriter::CDataLineWriter(std::string& out, int firstNumber, int step)
    : m_out(out), m_nFirst(firstNumber), m_nStep(step) {}

void CDataLineWriter::Add(unsigned value) {
    if (m_nCount == kValuesPerLine) EndLine();
    if (m_nCount == 0) {
        // The caller has checked its last line before writing anything; value() throws
        // rather than write a number BASIC cannot hold.
        AppendDecimal(m_out, LineNumber(m_nFirst, m_nStep, m_nLines).value());
        m_out += " DATA ";
        ++m_nLines;
    } else {
        m_out += ',';
    }
    AppendDecimal(m_out, value);
    ++m_nCount;
}

void CDataLineWriter::EndLine() {
    if (m_nCount == 0) return;
    m_out += "\r\n";
    m_nCount = 0;
}

}  // namespace pixmill
