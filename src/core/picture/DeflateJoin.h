// Joining raw deflate streams made one by one into a single stream. A compressor that
// takes a whole buffer ends its output with a block marked final, after which an inflater
// stops; a stream that another one is to follow must instead end its last block without
// that mark and reach a byte boundary with an empty stored block (00 00 FF FF), as a flush
// in the middle of a stream does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace pixmill {

// Where a stream's final block starts and ends, in bits from the first byte (the lowest
// bit of a byte first, as deflate reads them).
struct FinalDeflateBlock {
    size_t headerBit;  // the block's "final" bit
    size_t endBit;     // just after its end-of-block code or its stored bytes
};

// Reads the blocks of the raw deflate stream in data[0, length) without inflating them
// and finds its final block. Nothing when the stream is not valid deflate, or ends early.
std::optional<FinalDeflateBlock> FindFinalDeflateBlock(const uint8_t* data, size_t length);

// Bytes ContinueDeflateStream may add to a stream.
inline constexpr size_t kDeflateContinueSlack = 5;

// Makes the complete raw deflate stream in data[0, length) one that another stream can
// follow: its final block no longer final, then an empty stored block. `data` must have
// room for kDeflateContinueSlack more bytes. The new length, or nothing when the stream
// is not valid deflate.
std::optional<size_t> ContinueDeflateStream(uint8_t* data, size_t length);

}  // namespace pixmill
