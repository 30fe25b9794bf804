#include "convert/DataOutput.h"

namespace pixmill {

void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

CDataOutput::CDataOutput(CRawFile& file, int binaryBytes)
    : m_file(file), m_nBinaryBytes(binaryBytes) {}

CDataOutput::CDataOutput(CRawFile& file, const ValueLayout& layout) : m_file(file) {
    m_list.emplace(file, layout);
}

void CDataOutput::Comment(std::string_view text) {
    if (m_list) m_list->Insert(text);
}

template <typename T>
void CDataOutput::PutBinary(std::span<const T> values) {
    m_bytes.clear();
    for (const T value : values) {
        AppendLittleEndian(m_bytes, value, m_nBinaryBytes);
    }
    m_file.Write(m_bytes.data(), m_bytes.size());
}

void CDataOutput::Put(std::span<const uint32_t> values) {
    if (m_list) {
        m_list->Values(values);
    } else {
        PutBinary(values);
    }
}

void CDataOutput::Put(std::span<const uint8_t> values) {
    if (m_list) {
        m_list->Values(values);
    } else {
        PutBinary(values);
    }
}

void CDataOutput::Finish() {
    if (m_list) m_list->Finish();
}

}  // namespace pixmill
