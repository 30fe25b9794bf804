// Deflating one strip of a PNG's filtered rows into a raw deflate stream that the next
// strip's stream can follow (see DeflateJoin.h), with the coder that suits what the strip
// holds (see StripContent): rows that repeat nothing (noise) are coded byte by byte with
// one Huffman code, which is both the smallest and the fastest code for them; mostly long
// repeats go to zlib, which can take the stream's bytes before the strip as its
// dictionary; the rest to libdeflate. At the highest effort libdeflate is tried on noise
// and long repeats too and the smaller stream is kept.
#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "picture/LargeBuffer.h"

namespace pixmill {

struct StripEffort {
    int libdeflateLevel;  // 1 to 12
    bool keepSmallest;    // noise and long repeats: also try libdeflate, keep the smaller
    int zlibChain;        // earlier places zlib's level 9 tries for each match (its own: 4096)
};

// What a strip holds, as far as deflate cares, and the coder each kind goes to:
enum class StripContent : uint8_t {
    // One Huffman code for single bytes would make it four times smaller: mostly long
    // repeats (flat graphics). zlib's level 9, after the stream's bytes before the strip.
    LongRepeats,
    // Neither of the others (photographs, text). libdeflate.
    Mixed,
    // The Huffman code needs at least 6.4 bits a byte, and libdeflate's fastest level finds
    // no repeats in the first 64 KiB that save 3 % of that. One Huffman code alone.
    Noise,
};

StripContent ClassifyStrip(std::span<const uint8_t> data, libdeflate_compressor* probe);

class StripDeflater {
  public:
    // Makes the compressors and room for strips of up to `maxStripBytes`; throws
    // std::bad_alloc when there is no memory for them.
    StripDeflater(StripEffort effort, size_t maxStripBytes);

    // Deflates `data`, the strip. `dictionary` holds the stream's bytes just before the
    // strip (its last 32 KiB are used; may be empty). Unless `last`, the stream ends on a
    // byte boundary without a final block. The stream stays valid until the next call;
    // nothing when a compressor failed.
    std::optional<std::span<const uint8_t>> Deflate(std::span<const uint8_t> dictionary,
                                                    std::span<const uint8_t> data, bool last);

    // The longest stream Deflate makes of `bytes` bytes.
    static size_t Bound(size_t bytes);

  private:
    struct CompressorDeleter {
        void operator()(libdeflate_compressor* compressor) const {
            libdeflate_free_compressor(compressor);
        }
    };
    using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

    std::optional<size_t> WithLibdeflate(std::span<const uint8_t> data, bool last,
                                         std::span<uint8_t> out) const;

    StripEffort m_effort;
    Compressor m_compressor;
    Compressor m_probe;
    ByteRoom m_out;
    ByteRoom m_other;
};

}  // namespace pixmill
