/*
 * PackBits and UnpackBits move one plane's bits between a row of per-pixel codes and a packed
 * value. CCodeRows refills one reused code buffer for each row, either from colour-table indexes
 * or by passing each colour through the code function.
 */
#include "formats/mz/PixelCodes.h"

namespace pixmill {

uint16_t PackBits(std::span<const uint8_t> codes, uint8_t mask, BitOrder order) {
    unsigned value = 0;
    if (order == BitOrder::LeftmostLow) {
        // Walking from the last code down shifts code 0 in last, so it lands at bit 0: codes
        // {1,0,0} with mask 1 give 0b001, while LeftmostHigh gives 0b100.
        for (size_t i = codes.size(); i-- > 0;) {
            value = (value << 1) | ((codes[i] & mask) != 0 ? 1u : 0u);
        }
    } else {
        for (const uint8_t code : codes) {
            value = (value << 1) | ((code & mask) != 0 ? 1u : 0u);
        }
    }
    return static_cast<uint16_t>(value);
}

void UnpackBits(uint16_t value, uint8_t planeBit, BitOrder order, std::span<uint8_t> codes) {
    const size_t count = codes.size();
    for (size_t i = 0; i < count; ++i) {
        const size_t bit = order == BitOrder::LeftmostLow ? i : count - 1 - i;
        // Set bits are only ORed in and never cleared, so a code keeps any bits it held before the
        // call.
        if ((value >> bit) & 1u) codes[i] = static_cast<uint8_t>(codes[i] | planeBit);
    }
}

CCodeRows::CCodeRows(const CPixelRows& rows, size_t rowLength)
    : m_rows(rows), m_code(nullptr), m_codes(rowLength) {}

CCodeRows::CCodeRows(const CPixelRows& rows, size_t rowLength, ColorCode code)
    : m_rows(rows), m_code(code), m_colors(rowLength), m_codes(rowLength) {}

std::span<const uint8_t> CCodeRows::Read(int y) {
    if (m_code == nullptr) {
        m_rows.ReadIndexes(y, m_codes);
        return m_codes;
    }
    m_rows.ReadColors(y, m_colors);
    for (size_t x = 0; x < m_colors.size(); ++x) {
        m_codes[x] = m_code(m_colors[x]);
    }
    return m_codes;
}

}  // namespace pixmill
