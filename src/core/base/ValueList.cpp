#include "base/ValueList.h"

#include <algorithm>
#include <cstring>

#include "base/TextFormat.h"

namespace pixmill {

namespace {
// The text is handed to the file in pieces of about this size: large enough that the file
// passes them straight to the system.
constexpr size_t kBufferSize = 512 * 1024;
// The most one value adds: the longest separator and the value itself.
constexpr size_t kMaxValueText = 4 + kMaxHexText;
}  // namespace

CValueListWriter::CValueListWriter(CRawFile& file, const ValueLayout& layout)
    : m_file(file), m_layout(layout), m_buffer(kBufferSize) {
    Append("\t");
}

void CValueListWriter::Flush() {
    m_file.Write(m_buffer.data(), m_nUsed);
    m_nUsed = 0;
}

void CValueListWriter::Append(std::string_view text) {
    if (m_nUsed + text.size() > m_buffer.size()) Flush();
    if (text.size() > m_buffer.size()) {
        m_file.WriteText(text);
        return;
    }
    std::memcpy(m_buffer.data() + m_nUsed, text.data(), text.size());
    m_nUsed += text.size();
}

// The separator after the previous value, written only once a next value (or text before
// one) comes, so that the last value never gets a comma.
void CValueListWriter::Separate() {
    if (!m_bPending) return;
    m_bPending = false;
    if (m_nInLine < m_layout.perLine) {
        Append(", ");
        return;
    }
    m_nInLine = 0;
    if (m_layout.perBlock > 0 && m_nInBlock >= m_layout.perBlock) {
        m_nInBlock = 0;
        Append(",\n\n\t");
    } else {
        Append(",\n\t");
    }
}

void CValueListWriter::Value(uint32_t value) {
    if (m_nUsed + kMaxValueText > m_buffer.size()) Flush();
    Separate();
    char* end = WriteHex(m_buffer.data() + m_nUsed, value, m_layout.digits);
    m_nUsed = static_cast<size_t>(end - m_buffer.data());
    ++m_nCount;
    ++m_nInLine;
    ++m_nInBlock;
    m_bPending = true;
}

namespace {

// Writes values[0] as "0x" and kDigits digits, then each further value as ", 0x..." at
// `out`; returns the end. kDigits 0 takes the count from `digits`.
template <int kDigits, typename T>
char* WriteValueRun(char* out, std::span<const T> values, int digits) {
    const int count = kDigits > 0 ? kDigits : digits;
    bool first = true;
    for (const T value : values) {
        if (!first) {
            std::memcpy(out, ", ", 2);
            out += 2;
        }
        first = false;
        std::memcpy(out, "0x", 2);
        out = WriteHexDigits(out + 2, static_cast<uint32_t>(value), count);
    }
    return out;
}

template <typename T>
char* WriteValueRun(char* out, std::span<const T> values, int digits) {
    switch (digits) {
        case 2:
            return WriteValueRun<2>(out, values, digits);
        case 4:
            return WriteValueRun<4>(out, values, digits);
        case 8:
            return WriteValueRun<8>(out, values, digits);
        default:
            return WriteValueRun<0>(out, values, digits);
    }
}

}  // namespace

// The values go in runs that stay on one line and fit the buffer: within a run only ", "
// separates them, so the line and block counting is done once per run.
template <typename T>
void CValueListWriter::PutValues(std::span<const T> values) {
    const int digits = std::clamp(m_layout.digits, 1, 8);
    const size_t valueText = 4 + static_cast<size_t>(digits);  // ", 0x" and the digits
    while (!values.empty()) {
        if (m_nUsed + kMaxValueText > m_buffer.size()) Flush();
        Separate();
        const size_t lineRoom = static_cast<size_t>(m_layout.perLine - m_nInLine);
        const size_t bufferRoom = (m_buffer.size() - m_nUsed) / valueText;
        const size_t count = std::min({values.size(), lineRoom, bufferRoom});
        if (count == 0) {
            Flush();
            continue;
        }
        char* end = WriteValueRun(m_buffer.data() + m_nUsed, values.first(count), digits);
        m_nUsed = static_cast<size_t>(end - m_buffer.data());
        m_nCount += count;
        m_nInLine += static_cast<int>(count);
        m_nInBlock += static_cast<int>(count);
        m_bPending = true;
        values = values.subspan(count);
    }
}

void CValueListWriter::Values(std::span<const uint32_t> values) {
    PutValues(values);
}

void CValueListWriter::Values(std::span<const uint8_t> values) {
    PutValues(values);
}

void CValueListWriter::Insert(std::string_view text) {
    Separate();
    Append(text);
}

void CValueListWriter::Finish(std::string_view closing) {
    if (m_nCount > 0) Append("\n");
    Append(closing);
    Flush();
}

}  // namespace pixmill
