/*
 * Gives CPngBuffer bodies that do no PNG work: Decode records an error message and fails, Allocate
 * and Encode return false, GetRgba gives all zeros, and SetRgba and Release have no effect.
 */
#include "doc/PngBuffer.h"

namespace pixmill {

// Placeholder until the codec lands.
bool CPngBuffer::Decode(const uint8_t*, size_t) {
    m_strError = "PNG reading is not built yet";
    return false;
}
bool CPngBuffer::Allocate(uint32_t, uint32_t) { return false; }
void CPngBuffer::GetRgba(float rgba[4], uint32_t, uint32_t) const { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0; }
void CPngBuffer::SetRgba(uint32_t, uint32_t, float, float, float, float) {}
bool CPngBuffer::Encode(std::vector<uint8_t>&) { return false; }
void CPngBuffer::Release() {}

}  // namespace pixmill
