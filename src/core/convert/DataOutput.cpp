/*
 * Sends a converter's values either as binary values of a fixed width, low byte first, or into the
 * values of a C array. The constructor picks the kind: only the C form sets m_list. Put and
 * Comment branch on it, and Finish closes the array after the last Put.
 */
#include "convert/DataOutput.h"

namespace pixmill {

CDataOutput::CDataOutput(CRawFile& file, int binaryBytes)
    : m_file(file), m_nBinaryBytes(binaryBytes) {}

CDataOutput::CDataOutput(CRawFile& file, const ValueLayout& layout) : m_file(file) {
    m_list.emplace(file, layout);
}

void CDataOutput::Comment(std::string_view text) {
    if (m_list) m_list->Insert(text);
}

void CDataOutput::PutBinary(std::span<const uint32_t> values) {
    // Sized once and filled in place: this runs for every row of the large binary kinds.
    const auto width = static_cast<size_t>(m_nBinaryBytes);
    // The buffer holds every value at the chosen width: for example, 3 values at 2 bytes give 6
    // bytes.
    m_bytes.resize(values.size() * width);
    uint8_t* out = m_bytes.data();
    for (const uint32_t value : values) {
        out = StoreLittleEndian(out, value, width);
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
    } else if (m_nBinaryBytes == 1) {
        m_file.Write(values.data(), values.size());  // as they are
    } else {
        // Widens the bytes to 32-bit values so that PutBinary can write them at 2 or 4 bytes each;
        // the member buffer is reused on every call.
        m_widened.assign(values.begin(), values.end());
        PutBinary(m_widened);
    }
}

void CDataOutput::Finish() {
    if (m_list) m_list->Finish();
}

}  // namespace pixmill
