// The data of a main output in the kind the user chose: binary values of a fixed width,
// low byte first, or the values of a C array. A converter hands over its values once;
// only this class knows the kind.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/RawFile.h"
#include "base/ValueList.h"

namespace pixmill {

// Stores `value` as `bytes` bytes (1, 2 or 4), low byte first; returns the end.
inline uint8_t* StoreLittleEndian(uint8_t* out, uint32_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) {
        *out++ = static_cast<uint8_t>(value >> (8 * i));
    }
    return out;
}

// Appends `value` as `bytes` bytes (1, 2 or 4), low byte first.
inline void AppendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(bytes));
    StoreLittleEndian(out.data() + at, value, static_cast<size_t>(bytes));
}

class CDataOutput {
  public:
    // Binary: each value as `binaryBytes` bytes, low byte first.
    CDataOutput(CRawFile& file, int binaryBytes);
    // C: the values of an array whose opening line the file holds already.
    CDataOutput(CRawFile& file, const ValueLayout& layout);

    bool IsText() const { return m_list.has_value(); }
    // Text before the next value in C ("// Character no.3\n\t"); nothing in binary.
    void Comment(std::string_view text);
    void Put(std::span<const uint32_t> values);
    void Put(std::span<const uint8_t> values);
    // Ends the C array ("};\n"); binary data needs no end.
    void Finish();

  private:
    void PutBinary(std::span<const uint32_t> values);

    CRawFile& m_file;
    int m_nBinaryBytes = 1;
    std::optional<CValueListWriter> m_list;
    std::vector<uint8_t> m_bytes;
    std::vector<uint32_t> m_widened;
};

}  // namespace pixmill
