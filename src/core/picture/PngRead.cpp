/*
 * Connects libpng to memory buffers: OnPngError stores the message and longjmps, ReadPngFromMemory
 * serves the buffer, and ReadPngImage wraps the image read in its own setjmp.
 */
#include "picture/PngRead.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace pixmill {

void OnPngError(png_structp png, png_const_charp message) {
    auto* slot = static_cast<PngErrorSlot*>(png_get_error_ptr(png));
    if (slot != nullptr) {
        std::snprintf(slot->message, sizeof slot->message, "%s", message != nullptr ? message : "");
    }
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void ReadPngFromMemory(png_structp png, png_bytep data, size_t length) {
    auto* reader = static_cast<PngMemoryReader*>(png_get_io_ptr(png));
    // A read past the end raises png_error, which goes to OnPngError and never returns here.
    if (length > reader->left) png_error(png, reader->endMessage);
    std::memcpy(data, reader->next, length);
    reader->next += length;
    reader->left -= length;
}

bool ReadPngImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace pixmill
