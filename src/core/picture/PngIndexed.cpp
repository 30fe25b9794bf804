/*
 * Loads a palette PNG as an indexed picture. ReadHeader reads the chunks before the image data
 * under its own setjmp. DecodePngKeepingIndexes then checks the colour type and size and decodes
 * every pass into one byte per pixel through ReadPngImage. BuildPicture packs those bytes into 1-,
 * 4- or 8-bit rows and copies PLTE into the colour table.
 */
#include "picture/PngIndexed.h"

#include <csetjmp>
#include <vector>

#include "picture/PngRead.h"

namespace pixmill {

namespace {

// What the read needs, in plain memory: libpng longjmps out of its calls on an error, so
// the functions that setjmp hold no C++ objects of their own.
struct IndexedRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngMemoryReader reader{};
    PngErrorSlot error{};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
};

// The chunks up to the image data; for a palette file, PLTE and one byte per index.
bool ReadHeader(IndexedRead* read) {
    // Any png_error, from libpng or from the missing-PLTE check below, comes back here through
    // OnPngError's longjmp.
    if (setjmp(png_jmpbuf(read->png)) != 0) return false;
    png_set_read_fn(read->png, &read->reader, ReadPngFromMemory);
    png_set_user_limits(read->png, kMaxDimension, kMaxDimension);
    png_read_info(read->png, read->info);
    png_get_IHDR(read->png, read->info, &read->width, &read->height, &read->bitDepth,
                 &read->colorType, nullptr, nullptr, nullptr);
    if (read->colorType != PNG_COLOR_TYPE_PALETTE) return true;
    if (png_get_PLTE(read->png, read->info, &read->palette, &read->paletteCount) == 0) {
        png_error(read->png, "the palette picture has no PLTE chunk");
    }
    // Packing widens 1-, 2- and 4-bit indexes to one byte each, and interlace handling makes the
    // image read fill rows from all passes; the update applies both.
    if (read->bitDepth < 8) png_set_packing(read->png);
    png_set_interlace_handling(read->png);
    png_read_update_info(read->png, read->info);
    return true;
}

// The BMP depth that holds the file's indexes.
int BitCountFor(int pngBitDepth) {
    // 2-bit indexes (0..3) go into 4-bit slots; depths 1, 4 and 8 are kept as they are.
    return pngBitDepth == 2 ? 4 : pngBitDepth;
}

// The indexes (one byte each, the top row first) packed into the picture's rows.
std::unique_ptr<BmpImage> BuildPicture(const IndexedRead& read,
                                       const std::vector<uint8_t>& indexes) {
    const int width = static_cast<int>(read.width);
    const int height = static_cast<int>(read.height);
    const int bits = BitCountFor(read.bitDepth);
    std::unique_ptr<BmpImage> picture = BmpImage::Create(width, height, bits, read.paletteCount);
    for (int i = 0; i < read.paletteCount; ++i) {
        const png_color& c = read.palette[i];
        picture->SetPaletteColor(i, static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue));
    }
    const int perByte = 8 / bits;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture->Row(y);
        const uint8_t* source = indexes.data() + static_cast<size_t>(y) * read.width;
        for (int x = 0; x < width; ++x) {
            // The leftmost pixel takes the highest bits. At 4 bits, x = 2 gets shift 4 and x = 3
            // gets shift 0, both in byte 1. At 1 bit, x = 0 gets shift 7.
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] |= static_cast<uint8_t>(source[x] << shift);
        }
    }
    return picture;
}

}  // namespace

std::unique_ptr<BmpImage> DecodePngKeepingIndexes(const uint8_t* data, size_t length,
                                                  std::string& error) {
    error.clear();
    IndexedRead read;
    read.reader = {data, length, "the file ends early"};
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read.error, OnPngError, OnPngWarning);
    if (read.png == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    // The guard holds references, so it also frees the info struct created on the next line, on
    // every return.
    PngReadStructGuard guard(read.png, read.info);
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr || !ReadHeader(&read)) {
        error = read.info == nullptr ? "out of memory" : read.error.message;
        return nullptr;
    }
    // Another colour type: null with error still empty, so the caller loads it the usual way.
    if (read.colorType != PNG_COLOR_TYPE_PALETTE) return nullptr;
    if (Status size = CheckDimensions(read.width, read.height); !size) {
        error = size.message;
        return nullptr;
    }
    // The size check comes first, so this width x height buffer is only made for dimensions that
    // passed it.
    std::vector<uint8_t> indexes(static_cast<size_t>(read.width) * read.height);
    std::vector<png_bytep> rows(read.height);
    for (png_uint_32 y = 0; y < read.height; ++y) {
        rows[y] = indexes.data() + static_cast<size_t>(y) * read.width;
    }
    if (!ReadPngImage(read.png, rows.data())) {
        error = read.error.message;
        return nullptr;
    }
    return BuildPicture(read, indexes);
}

}  // namespace pixmill
