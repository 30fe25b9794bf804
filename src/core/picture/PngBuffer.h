// An 8-bit RGBA pixel buffer that decodes a PNG held in memory and encodes one into
// memory, on libpng. libpng errors are caught through its error callback and come back as
// a false result with a message; nothing is thrown through the C library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pixmill {

// Receives the rows of a PNG as DecodePngRows decodes them.
class CPngRowSink {
  public:
    virtual ~CPngRowSink() = default;
    // Told the picture's size, and whether its alpha counts (see CPngBuffer::GetRgba), once
    // the header has passed the size limits and before any row. False (with `error` set)
    // stops the decoding.
    virtual bool Begin(uint32_t width, uint32_t height, bool usesAlpha, std::string& error) = 0;
    // Where row y may be decoded to (width x 4 bytes), so that Row need not copy it; null
    // (the default) for the decoder's own row buffer. Asked once before each row of a file
    // without interlace, top first. Must not throw.
    virtual uint8_t* RowBuffer(uint32_t /*y*/) { return nullptr; }
    // Row y (0 = top) as width x 4 bytes, as CPngBuffer keeps them; rows come top first,
    // each once. `rgba` is where RowBuffer said, if it gave a place. Must not throw.
    virtual void Row(uint32_t y, const uint8_t* rgba) = 0;
};

// Decodes a whole PNG held in memory, with the checks and messages of CPngBuffer::Decode,
// handing the rows to `sink` as they come without keeping the picture (interlaced files
// are decoded whole first). False with `error` set on failure; the sink may then have
// had some rows already.
bool DecodePngRows(const uint8_t* data, size_t length, CPngRowSink& sink, std::string& error);

// The width and height the IHDR chunk states, read from the first bytes of a PNG file (24
// are enough) without decoding anything; nothing when they are not there or not within the
// program's limits. Lets a caller prepare for the picture while the rest of the file is
// still being read.
struct PngStatedSize {
    uint32_t width;
    uint32_t height;
};
std::optional<PngStatedSize> StatedPngSize(const uint8_t* data, size_t length);

class CPngBuffer {
  public:
    CPngBuffer() = default;
    ~CPngBuffer() { Release(); }
    CPngBuffer(const CPngBuffer&) = delete;
    CPngBuffer& operator=(const CPngBuffer&) = delete;

    // Decodes a whole PNG file. Every kind of PNG becomes 4 bytes a pixel: red, green, blue
    // and alpha (or a filler of 0 for kinds without alpha). False with GetError() on a bad
    // signature, corrupt or truncated data, or a picture beyond the size limits; a header
    // that states a size beyond them gets CheckDimensions' message, whatever else is wrong
    // with the file.
    bool Decode(const uint8_t* data, size_t length);

    // Releases the previous state and allocates a zero-filled buffer of width x height.
    bool Allocate(uint32_t width, uint32_t height);

    uint32_t GetWidth() const { return m_nWidth; }
    uint32_t GetHeight() const { return m_nHeight; }

    // Pixel (x, y), y from the top, as floats 0..1 in the order red, green, blue, alpha.
    // Alpha is taken from the file only for PNGs of 32 bits a pixel in their header
    // (8-bit RGBA, 16-bit grey with alpha); for all others it is 1.
    void GetRgba(float rgba[4], uint32_t x, uint32_t y) const;
    void SetRgba(uint32_t x, uint32_t y, float red, float green, float blue, float alpha);

    // Row y (0 = top, below the height) as width x 4 bytes: red, green, blue, then alpha or
    // the filler.
    const uint8_t* Row(uint32_t y) const { return m_pixels.data() + RowOffset(y); }
    uint8_t* Row(uint32_t y) { return m_pixels.data() + RowOffset(y); }

    // Whether the alpha bytes count (see GetRgba).
    bool UsesAlpha() const { return m_bUsesAlpha; }

    // Appends an 8-bit RGBA PNG of the buffer to `out`. False with GetError() on failure,
    // or when `rowWritten` (told after each row) returns false; `out` is then as it was.
    bool Encode(std::vector<uint8_t>& out, const std::function<bool()>& rowWritten = {});

    const std::string& GetError() const { return m_strError; }

  private:
    void Release();
    size_t RowOffset(uint32_t y) const { return size_t{y} * m_nWidth * 4; }

    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    bool m_bUsesAlpha = false;      // the decoded file's header gives 32 bits a pixel
    std::vector<uint8_t> m_pixels;  // width x height x 4 bytes, top row first
    std::string m_strError;
};

}  // namespace pixmill
