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
// zlib's largest memory level: the most symbols in one block, so the fewest code tables.
constexpr int kZlibMemoryLevel = 9;
constexpr int kZlibBestLevel = 9;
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
                               bool last, int level, int strategy, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, kZlibMemoryLevel, strategy) != Z_OK) {
        return std::nullopt;
    }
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

bool LooksLikeNoise(std::span<const uint8_t> data, libdeflate_compressor* probe) {
    if (data.empty() ||
        OrderZeroBits(data) < kNoiseBitsPerByte * static_cast<double>(data.size())) {
        return false;
    }
    const std::span<const uint8_t> sample = data.first(std::min(data.size(), kProbeBytes));
    // Room for the probe's stream only when it saves bytes; a stream that does not fit
    // found nothing worth having.
    std::array<uint8_t, kProbeBytes> room;
    const size_t probed =
        libdeflate_deflate_compress(probe, sample.data(), sample.size(), room.data(), room.size());
    return probed == 0 || static_cast<double>(probed) * 8 >= kProbeGain * OrderZeroBits(sample);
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
    m_out.resize(Bound(maxStripBytes));
    if (effort.keepSmallest) m_other.resize(m_out.size());
}

std::optional<size_t> StripDeflater::WithLibdeflate(std::span<const uint8_t> data, bool last,
                                                    std::vector<uint8_t>& out) const {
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
    // Huffman codes alone have no use for the dictionary: they repeat nothing.
    const bool noise = LooksLikeNoise(data, m_probe.get());
    std::optional<size_t> length =
        noise ? WithZlib({}, data, last, kZlibBestLevel, Z_HUFFMAN_ONLY, m_out)
              : WithLibdeflate(data, last, m_out);
    if (length && m_effort.keepSmallest) {
        const std::optional<size_t> other =
            noise ? WithLibdeflate(data, last, m_other)
                  : WithZlib(dictionary, data, last, kZlibBestLevel, Z_DEFAULT_STRATEGY, m_other);
        if (other && *other < *length) {
            std::swap(m_out, m_other);
            length = other;
        }
    }
    if (!length) return std::nullopt;
    return std::span<const uint8_t>(m_out.data(), *length);
}

}  // namespace pixmill
