#include "convert/ValueList.h"

#include <cstring>

#include "convert/TextFormat.h"

namespace pixmill {

namespace {
// The text is handed to the file in pieces of about this size.
constexpr size_t kBufferSize = 32 * 1024;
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

void CValueListWriter::Values(std::span<const uint32_t> values) {
    for (const uint32_t value : values) {
        Value(value);
    }
}

void CValueListWriter::Values(std::span<const uint8_t> values) {
    for (const uint8_t value : values) {
        Value(value);
    }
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
