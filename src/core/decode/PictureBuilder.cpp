/*
 * Makes the pictures decoders fill in and sets single pixels in them. The makers check the size
 * first, then create an indexed picture with its colour table or a 24- or 32-bit colour picture.
 * SetIndex packs an index into a 1-, 4- or 8-bit row with the leftmost pixel in the high bits;
 * SetColor writes the blue, green and red bytes in that order, then alpha at 32 bits.
 */
#include "decode/PictureBuilder.h"

#include "picture/ByteOrder.h"

namespace pixmill {

// 2 colours or fewer take 1 bit, 3 to 16 take 4, and anything more takes 8; 2 bits are never
// chosen.
int IndexBitsFor(int colors) {
    if (colors <= 2) return 1;
    if (colors <= 16) return 4;
    return 8;
}

std::unique_ptr<BmpImage> MakeIndexedPicture(int width, int height, int bits,
                                             std::span<const uint32_t> palette, Status& status) {
    status = CheckDimensions(width, height);
    if (!status) return nullptr;
    const int colors = static_cast<int>(palette.size());
    std::unique_ptr<BmpImage> image = BmpImage::Create(width, height, bits, colors);
    if (!image) {
        status = Status::Error("cannot make a " + std::to_string(bits) + "-bit picture of " +
                               std::to_string(colors) + " colours");
        return nullptr;
    }
    for (int i = 0; i < colors; ++i) {
        // The high byte is masked off, so the table gets only the colour bits.
        image->SetPaletteColor(i, palette[static_cast<size_t>(i)] & 0xFFFFFF);
    }
    return image;
}

std::unique_ptr<BmpImage> MakeColorPicture(int width, int height, bool alpha, Status& status) {
    status = CheckDimensions(width, height);
    if (!status) return nullptr;
    return BmpImage::Create(width, height, alpha ? 32 : 24);
}

void SetIndex(BmpImage& image, int x, int y, uint32_t index) {
    uint8_t* row = image.Row(y);
    const size_t ux = static_cast<size_t>(x);
    switch (image.BitCount()) {
        case 1: {
            // Bit 7 is the leftmost pixel: x = 10 is byte 1, mask 0x80 >> 2 = 0x20; only bit 0 of
            // the index counts.
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (ux % 8));
            row[ux / 8] =
                static_cast<uint8_t>((index & 1) ? row[ux / 8] | bit : row[ux / 8] & ~bit);
            return;
        }
        case 4: {
            // An even x takes the high nibble and an odd x the low one; the other nibble is kept.
            const unsigned shift = ux % 2 == 0 ? 4 : 0;
            row[ux / 2] =
                static_cast<uint8_t>((row[ux / 2] & ~(0x0Fu << shift)) | (index & 0x0F) << shift);
            return;
        }
        default:
            row[ux] = static_cast<uint8_t>(index);
    }
}

void SetColor(BmpImage& image, int x, int y, uint32_t color) {
    uint8_t* row = image.Row(y);
    const size_t ux = static_cast<size_t>(x);
    if (image.BitCount() == 32) {
        // Little-endian, so memory holds blue, green, red, alpha.
        WriteLe32(row + 4 * ux, color);
        return;
    }
    // A 24-bit pixel is stored blue, green, red, low byte first.
    row[3 * ux] = static_cast<uint8_t>(color);
    row[3 * ux + 1] = static_cast<uint8_t>(color >> 8);
    row[3 * ux + 2] = static_cast<uint8_t>(color >> 16);
}

}  // namespace pixmill
