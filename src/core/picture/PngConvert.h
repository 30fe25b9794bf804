// The document's rules for PNG pictures on top of CPngBuffer: how an RGBA picture becomes
// the standard 24-bit block, and how a block is saved as PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Progress.h"
#include "picture/BmpImage.h"
#include "picture/PngBuffer.h"
#include "picture/PngEncode.h"
#include "picture/RowsReady.h"

namespace pixmill {

// Builds a 24-bit block of the buffer's size, the picture's top row as the block's top row.
// Colours are premultiplied by alpha, so transparent pixels become black (0, 0, 0). For a
// picture (not a mask) opaque or partly opaque pure black becomes (1, 1, 1) so it stays
// apart from transparency. Null when the buffer is empty.
std::unique_ptr<BmpImage> BuildBlockFromPng(const CPngBuffer& png, bool isPicture);

// Decodes a PNG held in memory straight into the block BuildBlockFromPng would build from
// it, a row at a time, without an RGBA copy of the picture. Null with `error` set (as
// CPngBuffer::Decode sets it) when the file cannot be decoded.
std::unique_ptr<BmpImage> DecodePngAsBlock(const uint8_t* data, size_t length, bool isPicture,
                                           std::string& error);

// Told, once a PNG's header has been read, of the block its rows will be built into (still
// zero) and of how many of them are final. An error stops the decoding with its message.
using PngBlockStarted = std::function<Status(std::shared_ptr<const BmpImage> block,
                                             std::shared_ptr<const CRowsReady> rows)>;

// Makes the block for a picture of width x height (CreateStandard24, or a block made ahead
// of that size); null when there is no memory.
using PngBlockMaker = std::function<std::unique_ptr<BmpImage>(uint32_t width, uint32_t height)>;

// Decodes a PNG as DecodePngAsBlock does, but hands the block to `started` as soon as the
// header is read, and publishes the rows (top first) as they are built into it, so a
// reader can work on them while the rest is decoded. An interlaced file has final rows
// only once all its passes are read. True when the whole file was read without error;
// the rows then end as loaded. Otherwise `error` is set (as DecodePngAsBlock sets it, or
// to the message of `started`) and, when the block had been handed over, the rows end as
// failed.
// `makeBlock`, when given, makes the block instead of CreateStandard24.
bool DecodePngPublishingRows(const uint8_t* data, size_t length, bool isPicture,
                             const PngBlockStarted& started, std::string& error,
                             const PngBlockMaker& makeBlock = {});

// Making a large block means touching every page of it, which takes as long as reading the
// file; a PNG header's size is in its first bytes, so the block is made on a second
// thread while the rest of the file is read. Take() is the PngBlockMaker of the load.
class CPngEarlyBlock {
  public:
    CPngEarlyBlock() = default;
    CPngEarlyBlock(const CPngEarlyBlock&) = delete;
    CPngEarlyBlock& operator=(const CPngEarlyBlock&) = delete;

    // Starts making the block of the size the file's first bytes state, if they do and it
    // is large enough to be worth a thread.
    void Start(std::span<const uint8_t> head);
    // The block for the size the header gives: the one made early when its size matches.
    std::unique_ptr<BmpImage> Take(uint32_t width, uint32_t height);

  private:
    std::future<std::unique_ptr<BmpImage>> m_block;
};

// Colour component c weighted by alpha a, both bytes: a x c / 255, truncated. For every
// pair this is the byte the single-precision rule (a/255 x c/255) x 255, truncated, gives,
// which is how pictures have always been converted.
inline uint8_t PremultiplyBytes(unsigned alpha, unsigned component) {
    return static_cast<uint8_t>(alpha * component / 255u);
}

// One block row (blue, green, red per pixel) from one row of 8-bit RGBA, by the rules of
// BuildBlockFromPng; alpha counts only when `useAlpha`, otherwise it is taken as 255.
void BuildBlockRow(const uint8_t* rgba, size_t width, bool useAlpha, bool isPicture, uint8_t* bgr);

// Appends an 8-bit RGBA PNG of the block to `out`: the picture's own colours (palette
// colours for indexed blocks), alpha 255 (or, with `keepAlpha`, the top byte of a 32-bit
// block's pixels), deflated at `level`. The rows are read from the block a strip at a
// time, with no RGBA copy of the picture. False with `error` set on failure, or when
// `progress` (told rows done out of twice the height: filtered, then deflated) says stop.
bool EncodeBlockAsPng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error,
                      const ProgressCallback& progress = {}, bool keepAlpha = false,
                      PngLevel level = PngLevel::Standard);

}  // namespace pixmill
