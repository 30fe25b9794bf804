/*
 * Encodes a picture that has a colour table into an in-memory palette PNG through libpng.
 * EncodePalettePng first sizes the palette so every index the pixels use has an entry, picks the
 * smallest PNG depth for that count and packs each row at that depth. WritePalettePng then drives
 * libpng, which appends the output to `out` through AppendToVector. A libpng error lands in
 * OnPngError, which copies the message into the caller's ErrorSlot and jumps back to the setjmp,
 * so the call returns false. WriteStructGuard frees the libpng structures on every return after
 * they are made.
 */
#include "decode/PalettePng.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "picture/DibAccess.h"
#include "picture/PixelRows.h"

// libpng reports errors through a callback that must not return: ours copies the message
// into a plain buffer and longjmps back to the setjmp in WritePalettePng, which holds only
// plain C locals. The C++ containers live in the caller, which no longjmp skips.

namespace pixmill {

namespace {

// A PLTE chunk holds at most 256 entries, so the entry count is capped here.
constexpr int kMaxEntries = 256;

// A fixed char array survives the longjmp with no destructor to skip; longer messages are cut to
// 191 characters plus the terminator.
struct ErrorSlot {
    char message[192];
};

// A null message becomes empty; png_longjmp returns control to the setjmp in WritePalettePng,
// which then returns false.
void OnPngError(png_structp png, png_const_charp message) {
    auto* slot = static_cast<ErrorSlot*>(png_get_error_ptr(png));
    std::strncpy(slot->message, message != nullptr ? message : "", sizeof slot->message - 1);
    slot->message[sizeof slot->message - 1] = '\0';
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors fail the encoding.
void OnPngWarning(png_structp, png_const_charp) {}

// std::bad_alloc must not travel through libpng: it becomes a libpng error once the
// handler has finished.
void AppendToVector(png_structp png, png_bytep data, size_t length) {
    // The io pointer is the output vector that WritePalettePng registers with png_set_write_fn.
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    if (failed) png_error(png, "out of memory");
}

// Output goes to memory, so there is nothing to flush.
void FlushNothing(png_structp) {}

// The plain values WritePalettePng needs, passed by pointer so that its frame holds no C++
// objects; `rows` points into row buffers the caller owns and must keep alive until the write
// ends.
struct PalettePicture {
    png_uint_32 width;
    png_uint_32 height;
    int depth;
    const png_color* palette;
    int entries;
    png_bytepp rows;
};

bool WritePalettePng(png_structp png, png_infop info, std::vector<uint8_t>* out,
                     const PalettePicture* picture) {
    // The setjmp must come before any libpng call that can fail; on an error, `out` keeps whatever
    // was appended so far.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, out, AppendToVector, FlushNothing);
    // zlib's highest level: the smallest output, at the cost of time.
    png_set_compression_level(png, 9);
    // The depth comes from PalettePngDepth, so it is 1, 2, 4 or 8, the depths PNG allows for
    // colour type 3.
    png_set_IHDR(png, info, picture->width, picture->height, picture->depth, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, picture->palette, picture->entries);
    png_write_info(png, info);
    png_write_image(png, picture->rows);
    png_write_end(png, info);
    return true;
}

// Holds references to the caller's pointers, so the destructor frees whatever was made when it
// runs at the end of EncodePalettePng.
class WriteStructGuard {
  public:
    WriteStructGuard(png_structp& png, png_infop& info) : m_png(png), m_info(info) {}
    ~WriteStructGuard() { png_destroy_write_struct(&m_png, &m_info); }
    WriteStructGuard(const WriteStructGuard&) = delete;
    WriteStructGuard& operator=(const WriteStructGuard&) = delete;

  private:
    png_structp& m_png;
    png_infop& m_info;
};

// The largest index any pixel uses, read row by row; it can exceed the colour table, which sizes
// the palette.
int LargestIndex(const BmpImage& image) {
    const CPixelRows rows(image);
    std::vector<uint8_t> indexes(static_cast<size_t>(image.Width()));
    uint8_t largest = 0;
    for (int y = 0; y < image.Height(); ++y) {
        rows.ReadIndexes(y, indexes);
        largest = std::max(largest, *std::max_element(indexes.begin(), indexes.end()));
    }
    return largest;
}

// Every row's indexes packed at `depth` bits, leftmost pixel in the high bits.
std::vector<std::vector<uint8_t>> PackRows(const BmpImage& image, int depth) {
    const CPixelRows rows(image);
    const size_t width = static_cast<size_t>(image.Width());
    // Pixels per byte: depth 2 gives 4, depth 8 gives 1.
    const size_t perByte = static_cast<size_t>(8 / depth);
    std::vector<uint8_t> indexes(width);
    std::vector<std::vector<uint8_t>> packed(static_cast<size_t>(image.Height()));
    for (int y = 0; y < image.Height(); ++y) {
        rows.ReadIndexes(y, indexes);
        std::vector<uint8_t>& row = packed[static_cast<size_t>(y)];
        // Rounded up and zero-filled, so the OR below starts clean and the padding bits stay 0; a
        // width of 10 at depth 2 takes 3 bytes.
        row.assign((width + perByte - 1) / perByte, 0);
        for (size_t x = 0; x < width; ++x) {
            // For depth 2 and x = 5: x % 4 = 1, so shift = 8 - 2 * 2 = 4, and the index lands in
            // bits 5-4 of byte 1.
            const int shift = 8 - depth * static_cast<int>(x % perByte + 1);
            // The index fits in `depth` bits because the depth was chosen for at least largest
            // index + 1 entries.
            row[x / perByte] |= static_cast<uint8_t>(indexes[x] << shift);
        }
    }
    return packed;
}

}  // namespace

// Doubles 1, 2, 4, 8 until 2^depth reaches `entries`: 5 entries go 1 (2 < 5), 2 (4 < 5), then 4
// (16 >= 5); 2 or fewer give 1, and more than 256 stop at 8.
int PalettePngDepth(int entries) {
    int depth = 1;
    while (depth < 8 && (1 << depth) < entries) {
        depth *= 2;
    }
    return depth;
}

bool EncodePalettePng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error) {
    CDibAccess dib;
    dib.Attach(&image);
    // More than 8 bits per pixel, or an empty table, means there are no indexes to store.
    if (image.BitCount() > 8 || dib.GetColorCount() < 1) {
        error = "the picture has no colour table";
        return false;
    }
    // A 16-colour table whose pixels use index 20 gives 21 entries; a 256-colour table whose
    // pixels use only index 3 keeps 256.
    const int entries =
        std::min(kMaxEntries, std::max(dib.GetColorCount(), LargestIndex(image) + 1));
    const int depth = PalettePngDepth(entries);
    std::vector<std::vector<uint8_t>> packed = PackRows(image, depth);
    std::vector<png_color> palette(static_cast<size_t>(entries), png_color{0, 0, 0});
    // Copies only the table's colours; entries beyond it keep the black they were filled with.
    // Each 0x00RRGGBB value is split by shifts, and the casts keep the low byte.
    for (int i = 0; i < std::min(entries, dib.GetColorCount()); ++i) {
        const uint32_t color = dib.GetPaletteColor(i);
        palette[static_cast<size_t>(i)] =
            png_color{static_cast<png_byte>(color >> 16), static_cast<png_byte>(color >> 8),
                      static_cast<png_byte>(color)};
    }
    std::vector<png_bytep> rows;
    for (std::vector<uint8_t>& row : packed) {
        rows.push_back(row.data());
    }
    ErrorSlot slot{};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &slot, OnPngError, OnPngWarning);
    // The info struct is made only when the write struct was; either failure ends up with info
    // null.
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    WriteStructGuard guard(png, info);
    if (info == nullptr) {
        error = "out of memory";
        return false;
    }
    const PalettePicture picture{static_cast<png_uint_32>(image.Width()),
                                 static_cast<png_uint_32>(image.Height()),
                                 depth,
                                 palette.data(),
                                 entries,
                                 rows.data()};
    // On failure `out` may hold a partial PNG.
    out.clear();
    if (!WritePalettePng(png, info, &out, &picture)) {
        error = slot.message;
        return false;
    }
    return true;
}

}  // namespace pixmill
