#include "picture/BmpRle.h"

#include <algorithm>
#include <cstddef>

namespace pixmill::bmp {

namespace {

// Second byte of an escape (a pair whose count is 0).
enum Escape : uint8_t {
    kEndOfLine = 0,
    kEndOfBitmap = 1,
    kDelta = 2,
    // 3 and up: that many pixels follow literally ("absolute mode").
};

class RleDecoder {
  public:
    RleDecoder(std::span<const uint8_t> data, int bitCount, BmpImage& image)
        : m_data(data),
          m_image(image),
          m_fourBit(bitCount == 4),
          m_width(image.Width()),
          m_height(image.Height()) {}

    void Run();

  private:
    bool ReadByte(uint8_t& value);
    bool HasBytes(size_t count) const { return count <= m_data.size() - m_pos; }
    bool HandleEscape(uint8_t code);
    void WriteRun(uint8_t count, uint8_t value);
    bool WriteAbsolute(uint8_t count);
    bool Delta();
    void PutPixel(uint8_t index);

    std::span<const uint8_t> m_data;
    size_t m_pos = 0;
    BmpImage& m_image;
    bool m_fourBit;
    int32_t m_width;
    int32_t m_height;
    int32_t m_x = 0;  // never beyond m_width
    int32_t m_y = 0;  // counted from the bottom row
};

void RleDecoder::Run() {
    uint8_t count = 0;
    uint8_t value = 0;
    while (m_y < m_height && ReadByte(count) && ReadByte(value)) {
        if (count > 0) {
            WriteRun(count, value);
        } else if (!HandleEscape(value)) {
            return;
        }
    }
}

bool RleDecoder::ReadByte(uint8_t& value) {
    if (m_pos >= m_data.size()) return false;
    value = m_data[m_pos++];
    return true;
}

// Returns false when decoding ends.
bool RleDecoder::HandleEscape(uint8_t code) {
    switch (code) {
        case kEndOfLine:
            m_x = 0;
            ++m_y;
            return true;
        case kEndOfBitmap:
            return false;
        case kDelta:
            return Delta();
        default:
            return WriteAbsolute(code);
    }
}

// A run repeats one byte: at 8 bits each pixel is that byte, at 4 bits the pixels
// alternate between its high and low nibble.
void RleDecoder::WriteRun(uint8_t count, uint8_t value) {
    for (int i = 0; i < count && m_x < m_width; ++i) {
        const bool high = i % 2 == 0;
        PutPixel(m_fourBit ? (high ? value >> 4 : value & 0x0F) : value);
    }
}

// Literal pixels, packed like a stored row, padded to an even number of bytes.
bool RleDecoder::WriteAbsolute(uint8_t count) {
    const size_t bytes = m_fourBit ? (size_t{count} + 1) / 2 : count;
    if (!HasBytes(bytes)) return false;
    const uint8_t* pixels = m_data.data() + m_pos;
    for (size_t i = 0; i < count && m_x < m_width; ++i) {
        const uint8_t byte = pixels[m_fourBit ? i / 2 : i];
        PutPixel(m_fourBit ? (i % 2 == 0 ? byte >> 4 : byte & 0x0F) : byte);
    }
    // A missing pad byte just means the next read finds the end of the data.
    m_pos += std::min(bytes + bytes % 2, m_data.size() - m_pos);
    return true;
}

// Moves right and up; what lands beyond the right edge or the top is never drawn.
bool RleDecoder::Delta() {
    uint8_t dx = 0;
    uint8_t dy = 0;
    if (!ReadByte(dx) || !ReadByte(dy)) return false;
    m_x = std::min(m_x + dx, m_width);
    m_y += dy;
    return true;
}

void RleDecoder::PutPixel(uint8_t index) {
    if (m_x >= m_width || m_y >= m_height) return;
    uint8_t* row = m_image.Row(m_height - 1 - m_y);
    const size_t x = static_cast<size_t>(m_x);
    if (m_fourBit) {
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = static_cast<uint8_t>((row[x / 2] & ~(0x0F << shift)) | (index << shift));
    } else {
        row[x] = index;
    }
    ++m_x;
}

}  // namespace

void DecodeBmpRle(std::span<const uint8_t> data, int bitCount, BmpImage& image) {
    RleDecoder(data, bitCount, image).Run();
}

}  // namespace pixmill::bmp
