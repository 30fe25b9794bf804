// The pieces every libpng reader of the program shares: the error and warning callbacks,
// reading from memory, the whole-image read and the guard that frees the read structs.
// libpng reports errors through a callback that must not return; OnPngError copies the
// message into a plain buffer and longjmps back to the setjmp of the phase that called
// libpng, so those phases hold only plain C locals.
#pragma once

#include <png.h>

#include <cstddef>
#include <cstdint>

namespace pixmill {

// Message of the last libpng error, filled by OnPngError (the error pointer of the struct).
struct PngErrorSlot {
    char message[256];
};

void OnPngError(png_structp png, png_const_charp message);

// Warnings (unknown chunks, ancillary CRC errors and the like) do not stop a load.
void OnPngWarning(png_structp png, png_const_charp message);

// Where ReadPngFromMemory takes its bytes from (the io pointer of the struct), and the
// error it raises when the file ends before libpng has what it asks for.
struct PngMemoryReader {
    const uint8_t* next;
    size_t left;
    const char* endMessage;
};

// Serves bytes from memory and never past the end: a short file is an error, not a read of
// whatever follows the buffer.
void ReadPngFromMemory(png_structp png, png_bytep data, size_t length);

// Decodes every row (all passes) into `rows` and reads the chunks after the image data, so
// a bad CRC or a missing IEND there refuses the file as well. False on a libpng error.
bool ReadPngImage(png_structp png, png_bytepp rows);

// Destroys the read structs on every way out of a reader.
class PngReadStructGuard {
  public:
    PngReadStructGuard(png_structp& png, png_infop& info) : m_png(png), m_info(info) {}
    ~PngReadStructGuard() { png_destroy_read_struct(&m_png, &m_info, nullptr); }
    PngReadStructGuard(const PngReadStructGuard&) = delete;
    PngReadStructGuard& operator=(const PngReadStructGuard&) = delete;

  private:
    png_structp& m_png;
    png_infop& m_info;
};

}  // namespace pixmill
