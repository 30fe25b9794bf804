#include "convert/ValueList.h"

#include "convert/TextFormat.h"

namespace pixmill {

namespace {
// The text is handed to the file in pieces of about this size.
constexpr size_t kFlushSize = 32 * 1024;
}  // namespace

CValueListWriter::CValueListWriter(CRawFile& file, const ValueLayout& layout)
    : m_file(file), m_layout(layout) {
    m_text.reserve(kFlushSize + 256);
    m_text += '\t';
}

// The separator after the previous value, written only once a next value (or text before
// one) comes, so that the last value never gets a comma.
void CValueListWriter::Separate() {
    if (!m_bPending) return;
    m_bPending = false;
    m_text += ',';
    if (m_nInLine < m_layout.perLine) {
        m_text += ' ';
        return;
    }
    m_nInLine = 0;
    if (m_layout.perBlock > 0 && m_nInBlock >= m_layout.perBlock) {
        m_nInBlock = 0;
        m_text += "\n\n\t";
    } else {
        m_text += "\n\t";
    }
}

void CValueListWriter::FlushWhenFull() {
    if (m_text.size() < kFlushSize) return;
    m_file.WriteText(m_text);
    m_text.clear();
}

void CValueListWriter::Value(uint32_t value) {
    Separate();
    AppendHex(m_text, value, m_layout.digits);
    ++m_nCount;
    ++m_nInLine;
    ++m_nInBlock;
    m_bPending = true;
    FlushWhenFull();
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
    m_text += text;
}

void CValueListWriter::Finish(std::string_view closing) {
    if (m_nCount > 0) m_text += '\n';
    m_text += closing;
    m_file.WriteText(m_text);
    m_text.clear();
}

}  // namespace pixmill
