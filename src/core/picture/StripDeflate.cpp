#include "picture/StripDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "picture/DeflateJoin.h"

namespace pixmill {

namespace {

constexpr size_t kWindowBytes = 32 * 1024;
constexpr double kNoiseBitsPerByte = 6.4;
constexpr size_t kProbeBytes = 64 * 1024;
constexpr double kProbeGain = 0.97;
// zlib's default memory level, blocks of up to 16 Ki symbols: on noise its Huffman codes
// made the smallest streams (level 9's blocks twice as long made them 0.06 % larger, level
// 7's half as long 0.08 %); on long repeats level 9 made the same streams.
constexpr int kZlibMemoryLevel = 8;
constexpr int kZlibLevel = 9;
constexpr int kZlibGoodLength = 32;
constexpr int kZlibNiceLength = 258;
// Strips that one Huffman code would already make four times smaller are mostly long
// repeats: on them zlib's level 9 was both faster than libdeflate's level 7 and made
// streams a tenth smaller (libdeflate ends its blocks after a few hundred KiB of input,
// and each new block's code tables weigh on streams this small).
constexpr double kRepeatsBitsPerByte = 2.0;
// A flush adds an empty stored block: up to 7 bits to reach a byte, then 4 bytes.
constexpr size_t kFlushBytes = 6;

// The bits one Huffman code for single bytes needs for `data` at least: its order-0
// entropy times its length.
double OrderZeroBits(std::span<const uint8_t> data) {
    // Four counts, taken in turn, so that neighbouring equal bytes do not wait on each other.
    std::array<std::array<size_t, 256>, 4> counts{};
    size_t i = 0;
    for (; i + 4 <= data.size(); i += 4) {
        ++counts[0][data[i]];
        ++counts[1][data[i + 1]];
        ++counts[2][data[i + 2]];
        ++counts[3][data[i + 3]];
    }
    for (; i < data.size(); ++i)
        ++counts[0][data[i]];
    const auto total = static_cast<double>(data.size());
    double bits = 0;
    for (unsigned value = 0; value < 256; ++value) {
        const auto count = static_cast<double>(counts[0][value] + counts[1][value] +
                                               counts[2][value] + counts[3][value]);
        if (count > 0) bits += count * std::log2(total / count);
    }
    return bits;
}

// Deflates with zlib, raw, after the last 32 KiB of `dictionary`.
std::optional<size_t> WithZlib(std::span<const uint8_t> dictionary, std::span<const uint8_t> data,
                               bool last, int strategy, int chain, std::span<uint8_t> out) {
    constexpr int level = kZlibLevel;
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, kZlibMemoryLevel, strategy) != Z_OK) {
        return std::nullopt;
    }
    deflateTune(&stream, kZlibGoodLength, kZlibNiceLength, kZlibNiceLength, chain);
    const size_t dictionaryBytes = std::min(dictionary.size(), kWindowBytes);
    bool ok = dictionaryBytes == 0 ||
              deflateSetDictionary(&stream, dictionary.data() + dictionary.size() - dictionaryBytes,
                                   static_cast<uInt>(dictionaryBytes)) == Z_OK;
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    if (ok) {
        // A sync flush ends the stream so far on a byte boundary with its blocks not final;
        // a flush that filled the room may be incomplete.
        const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
        ok = last ? result == Z_STREAM_END
                  : result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
    }
    const size_t length = stream.total_out;
    deflateEnd(&stream);
    if (!ok) return std::nullopt;
    return length;
}

}  // namespace

StripContent ClassifyStrip(std::span<const uint8_t> data, libdeflate_compressor* probe) {
    const double bits = OrderZeroBits(data);
    const auto bytes = static_cast<double>(data.size());
    if (bits < kRepeatsBitsPerByte * bytes) return StripContent::LongRepeats;
    if (bits < kNoiseBitsPerByte * bytes) return StripContent::Mixed;
    const std::span<const uint8_t> sample = data.first(std::min(data.size(), kProbeBytes));
    // Room for the probe's stream only when it saves bytes; a stream that does not fit
    // found nothing worth having.
    std::array<uint8_t, kProbeBytes> room;
    const size_t probed =
        libdeflate_deflate_compress(probe, sample.data(), sample.size(), room.data(), room.size());
    const bool repeats =
        probed != 0 && static_cast<double>(probed) * 8 < kProbeGain * OrderZeroBits(sample);
    return repeats ? StripContent::Mixed : StripContent::Noise;
}

size_t StripDeflater::Bound(size_t bytes) {
    const size_t zlibBound = deflateBound(nullptr, static_cast<uLong>(bytes)) + kFlushBytes;
    const size_t libdeflateBound =
        libdeflate_deflate_compress_bound(nullptr, bytes) + kDeflateContinueSlack;
    return std::max(zlibBound, libdeflateBound);
}

StripDeflater::StripDeflater(StripEffort effort, size_t maxStripBytes)
    : m_effort(effort),
      m_compressor(libdeflate_alloc_compressor(effort.libdeflateLevel)),
      m_probe(libdeflate_alloc_compressor(1)) {
    if (!m_compressor || !m_probe) throw std::bad_alloc();
    m_out = ByteRoom(Bound(maxStripBytes));
    if (effort.keepSmallest) m_other = ByteRoom(m_out.size());
}

std::optional<size_t> StripDeflater::WithLibdeflate(std::span<const uint8_t> data, bool last,
                                                    std::span<uint8_t> out) const {
    const size_t length =
        libdeflate_deflate_compress(m_compressor.get(), data.data(), data.size(), out.data(),
                                    out.size() - kDeflateContinueSlack);
    if (length == 0) return std::nullopt;
    if (last) return length;
    return ContinueDeflateStream(out.data(), length);
}

std::optional<std::span<const uint8_t>> StripDeflater::Deflate(std::span<const uint8_t> dictionary,
                                                               std::span<const uint8_t> data,
                                                               bool last) {
    const StripContent content = ClassifyStrip(data, m_probe.get());
    // Huffman codes alone have no use for the dictionary: they repeat nothing.
    const auto huffman = [&](ByteRoom& out) {
        return WithZlib({}, data, last, Z_HUFFMAN_ONLY, m_effort.zlibChain, out.Span());
    };
    const auto zlib = [&](ByteRoom& out) {
        return WithZlib(dictionary, data, last, Z_DEFAULT_STRATEGY, m_effort.zlibChain, out.Span());
    };
    const auto libdeflate = [&](ByteRoom& out) { return WithLibdeflate(data, last, out.Span()); };
    std::optional<size_t> length;
    std::optional<size_t> other;
    switch (content) {
        case StripContent::Noise:
            length = huffman(m_out);
            if (m_effort.keepSmallest) other = libdeflate(m_other);
            break;
        case StripContent::LongRepeats:
            length = zlib(m_out);
            if (m_effort.keepSmallest) other = libdeflate(m_other);
            break;
        case StripContent::Mixed:
            // zlib 9 was slower than libdeflate 12 here and larger (3 % on photographs).
            length = libdeflate(m_out);
            break;
    }
    if (other && (!length || *other < *length)) {
        std::swap(m_out, m_other);
        length = other;
    }
    if (!length) return std::nullopt;
    return std::span<const uint8_t>(m_out.data(), *length);
}

}  // namespace pixmill
