/*
 * Reads and writes PNG files with libpng directly, apart from the program's own PNG code, so tests
 * can check its output and feed it files made elsewhere. Each libpng call that can fail runs
 * inside a small phase function that sets the jump buffer and touches only plain data in a job
 * struct, because libpng reports errors by longjmp. The public functions create the libpng
 * structures before that phase, copy results out after it and destroy the structures. MakeNoisyPng
 * instead goes through the program's CPngBuffer to produce data that compresses poorly.
 */
#include "PngFixture.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstring>

#include "picture/PngBuffer.h"

namespace pixmill::test {

namespace {

// Plain data for the setjmp phase below.
struct RawReadJob {
    png_structp png;
    png_infop info;
    const uint8_t* next;
    size_t left;
    char message[192];
};

void RawError(png_structp png, png_const_charp message) {
    auto* job = static_cast<RawReadJob*>(png_get_error_ptr(png));
    // The copy stops one byte short of the buffer and the job starts zero-initialised, so the
    // message always stays terminated.
    std::strncpy(job->message, message, sizeof job->message - 1);
    png_longjmp(png, 1);
}

void RawWarning(png_structp, png_const_charp) {}

void RawRead(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<RawReadJob*>(png_get_io_ptr(png));
    // A file cut short raises a libpng error here, and RawError turns it into a jump back to
    // ReadRawPhase.
    if (length > job->left) png_error(png, "reference reader ran out of data");
    std::memcpy(data, job->next, length);
    job->next += length;
    job->left -= length;
}

bool ReadRawPhase(RawReadJob* job) {
    // setjmp sits in its own function holding no C++ objects, so the jump never skips a
    // destructor.
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    png_set_read_fn(job->png, job, RawRead);
    png_read_png(job->png, job->info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}

void CopyRawResult(png_structp png, png_infop info, RawPng& raw) {
    raw.width = png_get_image_width(png, info);
    raw.height = png_get_image_height(png, info);
    raw.bitDepth = png_get_bit_depth(png, info);
    raw.colorType = png_get_color_type(png, info);
    raw.channels = png_get_channels(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    png_bytepp rows = png_get_rows(png, info);
    for (uint32_t y = 0; y < raw.height; ++y) {
        // Each row is copied because the rows belong to the read struct, which ReadRawPng destroys
        // before returning.
        raw.rows.emplace_back(rows[y], rows[y] + rowBytes);
    }
    png_colorp palette = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &palette, &count) != 0) {
        raw.palette.assign(palette, palette + count);
    }
}

// Plain data for the setjmp phase of writing.
struct RawWriteJob {
    png_structp png;
    png_infop info;
    const uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    int level;
    std::vector<uint8_t>* out;
};

void RawWrite(png_structp png, png_bytep data, size_t length) {
    auto* job = static_cast<RawWriteJob*>(png_get_io_ptr(png));
    job->out->insert(job->out->end(), data, data + length);
}

void RawFlush(png_structp) {}

bool WriteRawPhase(RawWriteJob* job) {
    // No error function was given to the write struct, so libpng's default handler jumps back here
    // on an error.
    if (setjmp(png_jmpbuf(job->png)) != 0) return false;
    png_set_write_fn(job->png, job, RawWrite, RawFlush);
    png_set_IHDR(job->png, job->info, job->width, job->height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(job->png, job->level);
    png_write_info(job->png, job->info);
    const size_t rowBytes = size_t{job->width} * 4;
    for (uint32_t y = 0; y < job->height; ++y)
        png_write_row(job->png, job->pixels + y * rowBytes);
    png_write_end(job->png, nullptr);
    return true;
}

}  // namespace

std::vector<uint8_t> WriteRgbaWithLibpng(const std::vector<uint8_t>& pixels, uint32_t width,
                                         uint32_t height, int level) {
    std::vector<uint8_t> out;
    RawWriteJob job{nullptr, nullptr, pixels.data(), width, height, level, &out};
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (job.png == nullptr) return {};
    job.info = png_create_info_struct(job.png);
    const bool ok = job.info != nullptr && WriteRawPhase(&job);
    png_destroy_write_struct(&job.png, &job.info);
    if (!ok) out.clear();
    return out;
}

bool ReadRawPng(const std::vector<uint8_t>& bytes, RawPng& raw, std::string& error) {
    RawReadJob job{};
    job.next = bytes.data();
    job.left = bytes.size();
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, RawError, RawWarning);
    if (job.png == nullptr) return false;
    job.info = png_create_info_struct(job.png);
    const bool ok = job.info != nullptr && ReadRawPhase(&job);
    if (ok) CopyRawResult(job.png, job.info, raw);
    // This is copied even on success, when the message is still empty from the zero-initialised
    // job.
    error = job.message;
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return ok;
}

std::vector<uint8_t> MakeNoisyPng(uint32_t width, uint32_t height) {
    CPngBuffer png;
    EXPECT_TRUE(png.Allocate(width, height));
    uint32_t state = 12345;
    for (uint32_t y = 0; y < png.GetHeight(); ++y) {
        uint8_t* row = png.Row(y);
        for (size_t i = 0; i < size_t{width} * 4; ++i) {
            state = state * 1103515245u + 12345u;
            // Each byte is bits 23 to 30 of the next state.
            row[i] = static_cast<uint8_t>(state >> 23);
        }
    }
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(png.Encode(bytes));
    return bytes;
}

}  // namespace pixmill::test
