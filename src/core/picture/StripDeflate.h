// Deflating one strip of a PNG's filtered rows into a raw deflate stream that the next
// strip's stream can follow (see DeflateJoin.h), with the coder that suits what the strip
// holds: rows that repeat nothing (noise) are coded byte by byte with one Huffman code,
// which is both the smallest and the fastest code for them; every other strip goes to
// libdeflate. At the highest effort zlib's level 9, which can take the stream's bytes
// before the strip as its dictionary, is tried too and the smaller stream is kept.
#pragma once

#include <libdeflate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pixmill {

struct StripEffort {
    int libdeflateLevel;  // 1 to 12
    bool keepSmallest;    // also try the other coder and keep the smaller stream
};

// Whether the bytes look like noise: one Huffman code for single bytes would need at least
// 6.4 bits a byte, and libdeflate's fastest level finds no repeats in the first 64 KiB
// that save 3 % of that.
bool LooksLikeNoise(std::span<const uint8_t> data, libdeflate_compressor* probe);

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
                                         std::vector<uint8_t>& out) const;

    StripEffort m_effort;
    Compressor m_compressor;
    Compressor m_probe;
    std::vector<uint8_t> m_out;
    std::vector<uint8_t> m_other;
};

}  // namespace pixmill
