#include "picture/PngIndexed.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pixmill {

namespace {

// What the read needs, in plain memory: libpng longjmps out of its calls on an error, so
// the functions that setjmp hold no C++ objects of their own.
struct IndexedRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    const uint8_t* data = nullptr;
    size_t length = 0;
    size_t offset = 0;
    char error[256] = "";
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_colorp palette = nullptr;
    int paletteCount = 0;
};

void OnError(png_structp png, png_const_charp message) {
    auto* read = static_cast<IndexedRead*>(png_get_error_ptr(png));
    std::snprintf(read->error, sizeof read->error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
    auto* read = static_cast<IndexedRead*>(png_get_io_ptr(png));
    if (count > read->length - read->offset) png_error(png, "the file ends early");
    std::memcpy(out, read->data + read->offset, count);
    read->offset += count;
}

// The chunks up to the image data; for a palette file, PLTE and one byte per index.
bool ReadHeader(IndexedRead* read) {
    if (setjmp(png_jmpbuf(read->png)) != 0) return false;
    png_set_read_fn(read->png, read, ReadFromMemory);
    png_set_user_limits(read->png, kMaxDimension, kMaxDimension);
    png_read_info(read->png, read->info);
    png_get_IHDR(read->png, read->info, &read->width, &read->height, &read->bitDepth,
                 &read->colorType, nullptr, nullptr, nullptr);
    if (read->colorType != PNG_COLOR_TYPE_PALETTE) return true;
    if (png_get_PLTE(read->png, read->info, &read->palette, &read->paletteCount) == 0) {
        png_error(read->png, "the palette picture has no PLTE chunk");
    }
    if (read->bitDepth < 8) png_set_packing(read->png);
    png_set_interlace_handling(read->png);
    png_read_update_info(read->png, read->info);
    return true;
}

bool ReadPixels(IndexedRead* read, png_bytepp rows) {
    if (setjmp(png_jmpbuf(read->png)) != 0) return false;
    png_read_image(read->png, rows);
    png_read_end(read->png, nullptr);
    return true;
}

// The BMP depth that holds the file's indexes.
int BitCountFor(int pngBitDepth) {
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
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] |= static_cast<uint8_t>(source[x] << shift);
        }
    }
    return picture;
}

// Destroys the read structs on every way out.
class ReadStructGuard {
  public:
    explicit ReadStructGuard(IndexedRead& read) : m_read(read) {}
    ~ReadStructGuard() { png_destroy_read_struct(&m_read.png, &m_read.info, nullptr); }
    ReadStructGuard(const ReadStructGuard&) = delete;
    ReadStructGuard& operator=(const ReadStructGuard&) = delete;

  private:
    IndexedRead& m_read;
};

}  // namespace

std::unique_ptr<BmpImage> DecodePngKeepingIndexes(const uint8_t* data, size_t length,
                                                  std::string& error) {
    error.clear();
    IndexedRead read;
    read.data = data;
    read.length = length;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &read, OnError, OnWarning);
    if (read.png == nullptr) {
        error = "out of memory";
        return nullptr;
    }
    ReadStructGuard guard(read);
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr || !ReadHeader(&read)) {
        error = read.info == nullptr ? "out of memory" : read.error;
        return nullptr;
    }
    if (read.colorType != PNG_COLOR_TYPE_PALETTE) return nullptr;
    if (Status size = CheckDimensions(read.width, read.height); !size) {
        error = size.message;
        return nullptr;
    }
    std::vector<uint8_t> indexes(static_cast<size_t>(read.width) * read.height);
    std::vector<png_bytep> rows(read.height);
    for (png_uint_32 y = 0; y < read.height; ++y) {
        rows[y] = indexes.data() + static_cast<size_t>(y) * read.width;
    }
    if (!ReadPixels(&read, rows.data())) {
        error = read.error;
        return nullptr;
    }
    return BuildPicture(read, indexes);
}

}  // namespace pixmill
