#include "picture/PngEncode.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

#include "picture/LargeBuffer.h"
#include "picture/StripDeflate.h"

namespace pixmill {

namespace {

constexpr size_t kBytesPerPixel = 4;
// Filtered bytes a strip holds at least. Each strip is deflated on its own (libdeflate
// without the data before it), so a strip must be large enough that the matches it cannot
// make across its start cost next to nothing in size; small enough to share the work evenly, to
// report progress often, and to keep the memory of the strips in work small.
constexpr size_t kStripBytes = 2 * 1024 * 1024;
// The stream's bytes before a strip that its deflater may look back into: deflate's window.
constexpr size_t kDictionaryBytes = 32 * 1024;
// Rows filtered between two checks whether to go on.
constexpr uint32_t kRowsBetweenChecks = 16;
constexpr unsigned kMaxThreads = 8;

enum FilterType : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

inline uint8_t PaethPredictor(int left, int up, int upLeft) {
    const int towardsLeft = std::abs(up - upLeft);
    const int towardsUp = std::abs(left - upLeft);
    const int towardsUpLeft = std::abs(left + up - 2 * upLeft);
    if (towardsLeft <= towardsUp && towardsLeft <= towardsUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(towardsUp <= towardsUpLeft ? up : upLeft);
}

// Each filter writes the row filtered with it.
void FilterSub(const uint8_t* row, size_t rowBytes, uint8_t* out) {
    for (size_t i = 0; i < rowBytes; ++i) {
        const uint8_t left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - left);
    }
}

void FilterUp(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    for (size_t i = 0; i < rowBytes; ++i)
        out[i] = static_cast<uint8_t>(row[i] - previous[i]);
}

void FilterAverage(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    for (size_t i = 0; i < rowBytes; ++i) {
        const unsigned left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - ((left + previous[i]) >> 1));
    }
}

// Bytes [from, to) of the row; bytes of the first pixel see zeros to their left.
void FilterPaethBytes(const uint8_t* row, const uint8_t* previous, size_t from, size_t to,
                      uint8_t* out) {
    for (size_t i = from; i < to; ++i) {
        const bool hasLeft = i >= kBytesPerPixel;
        const int left = hasLeft ? row[i - kBytesPerPixel] : 0;
        const int upLeft = hasLeft ? previous[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - PaethPredictor(left, previous[i], upLeft));
    }
}

#if defined(__SSE2__) || defined(_M_X64)
// Eight bytes at a time in 16-bit lanes, the predictor chosen as PaethPredictor chooses
// it; every byte depends only on the row and the row above, so the lanes stand alone.
void FilterPaeth(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    constexpr size_t kStep = 8;
    const size_t first = std::min(rowBytes, kBytesPerPixel);
    FilterPaethBytes(row, previous, 0, first, out);
    const __m128i zero = _mm_setzero_si128();
    const auto load = [&](const uint8_t* bytes) {
        return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes)), zero);
    };
    const auto abs = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    size_t i = first;
    for (; i + kStep <= rowBytes; i += kStep) {
        const __m128i left = load(row + i - kBytesPerPixel);
        const __m128i up = load(previous + i);
        const __m128i upLeft = load(previous + i - kBytesPerPixel);
        const __m128i towardsLeft = abs(_mm_sub_epi16(up, upLeft));
        const __m128i towardsUp = abs(_mm_sub_epi16(left, upLeft));
        const __m128i towardsUpLeft =
            abs(_mm_sub_epi16(_mm_add_epi16(left, up), _mm_add_epi16(upLeft, upLeft)));
        const __m128i notLeft = _mm_or_si128(_mm_cmpgt_epi16(towardsLeft, towardsUp),
                                             _mm_cmpgt_epi16(towardsLeft, towardsUpLeft));
        const __m128i notUp = _mm_cmpgt_epi16(towardsUp, towardsUpLeft);
        const __m128i upOrUpLeft =
            _mm_or_si128(_mm_andnot_si128(notUp, up), _mm_and_si128(notUp, upLeft));
        const __m128i predictor =
            _mm_or_si128(_mm_andnot_si128(notLeft, left), _mm_and_si128(notLeft, upOrUpLeft));
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i),
                         _mm_sub_epi8(bytes, _mm_packus_epi16(predictor, zero)));
    }
    FilterPaethBytes(row, previous, i, rowBytes, out);
}
#else
void FilterPaeth(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    FilterPaethBytes(row, previous, 0, rowBytes, out);
}
#endif

// Counts the different pairs of neighbouring bytes in a row. Each pair value keeps the
// number of the count that saw it last, so no table is cleared between counts. A pixel
// whose bytes, and the byte before them, repeat those of the pixel before adds no new
// pair and is passed over: on flat areas, most of them.
class PairCounter {
  public:
    PairCounter() : m_seenBy(size_t{1} << 16, 0) {}

    // The count, or, once it passes `limit`, some number above `limit`.
    size_t Count(const uint8_t* bytes, size_t count, size_t limit) {
        if (++m_count == 0) {
            std::fill(m_seenBy.begin(), m_seenBy.end(), uint16_t{0});
            m_count = 1;
        }
        size_t distinct = 0;
        const auto see = [&](size_t i) {  // the pair that ends at bytes[i]
            const unsigned pair = unsigned{bytes[i - 1]} << 8 | bytes[i];
            distinct += m_seenBy[pair] != m_count;
            m_seenBy[pair] = m_count;
        };
        const size_t firstSkippable = 2 * kBytesPerPixel;
        for (size_t i = 1; i < std::min(count, firstSkippable); ++i)
            see(i);
        size_t i = firstSkippable;
        for (; i + kBytesPerPixel <= count && distinct <= limit; i += kBytesPerPixel) {
            if (RepeatsPixelBefore(bytes + i)) continue;
            for (size_t k = 0; k < kBytesPerPixel; ++k)
                see(i + k);
        }
        for (; i < count && distinct <= limit; ++i)
            see(i);
        return distinct;
    }

  private:
    // Whether the pixel at `pixel` and the byte before it equal the pixel and byte before.
    static bool RepeatsPixelBefore(const uint8_t* pixel) {
        const uint8_t* previous = pixel - kBytesPerPixel;
        uint32_t current = 0;
        uint32_t before = 0;
        std::memcpy(&current, pixel, kBytesPerPixel);
        std::memcpy(&before, previous, kBytesPerPixel);
        return current == before && pixel[-1] == previous[-1];
    }

    std::vector<uint16_t> m_seenBy;
    uint16_t m_count = 0;
};

// libpng's weight of a filtered byte: its distance from zero taken as signed.
inline unsigned Weight(uint8_t value) {
    return value < 128 ? value : 256u - value;
}

size_t SumOfWeights(const uint8_t* bytes, size_t count) {
    size_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += Weight(bytes[i]);
    return sum;
}

// Filters one row: every filter is tried and the one whose bytes hold the fewest
// different pairs of neighbours wins, the earlier one on a tie. The fewer different pairs,
// the more of the row deflate finds again: on flat graphics this makes files a fifth
// smaller than libpng's choice, the smallest sum of the weights above. When even the
// fewest pairs are more than half the row's bytes (photographs, noise), pairs tell
// little and libpng's choice is taken: it keeps noise's constant bytes (alpha) one value
// throughout, which Huffman codes want. `filtered` receives the filter type byte and the
// row; `scratch` holds kFilterCount rows.
void FilterRow(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* filtered,
               uint8_t* scratch, PairCounter& pairs) {
    FilterSub(row, rowBytes, scratch + kSub * rowBytes);
    FilterUp(row, previous, rowBytes, scratch + kUp * rowBytes);
    FilterAverage(row, previous, rowBytes, scratch + kAverage * rowBytes);
    FilterPaeth(row, previous, rowBytes, scratch + kPaeth * rowBytes);
    const auto candidate = [&](unsigned type) {
        return type == kNone ? row : scratch + type * rowBytes;
    };
    // Counting stops where a count can no longer win: past half the row, or past the
    // fewest so far less one (the earlier filter wins a tie).
    std::optional<unsigned> best;
    size_t limit = rowBytes / 2;
    for (unsigned type = kNone; type < kFilterCount; ++type) {
        const size_t distinct = pairs.Count(candidate(type), rowBytes, limit);
        if (distinct > limit) continue;
        best = type;
        if (distinct == 0) break;
        limit = distinct - 1;
    }
    if (!best) {
        size_t smallest = SumOfWeights(row, rowBytes);
        best = kNone;
        for (unsigned type = kSub; type < kFilterCount; ++type) {
            const size_t sum = SumOfWeights(candidate(type), rowBytes);
            if (sum < smallest) {
                smallest = sum;
                best = type;
            }
        }
    }
    filtered[0] = static_cast<uint8_t>(*best);
    std::memcpy(filtered + 1, candidate(*best), rowBytes);
}

// zlib's level 9 follows up to 4096 earlier places for each match; on long repeats that
// ends early, but a strip that only just counts as long repeats, full of short ones, can
// take seconds. 256 keeps that bounded and made the same files of the graphic picture
// measured (docs/performance.md).
constexpr int kZlibFullChain = 4096;
constexpr int kZlibShortChain = 256;

// How hard each of our levels works on the strips that go to libdeflate (see
// StripContent), measured on filtered rows of photographs and flat graphics: libdeflate 6
// is as fast as the levels below it, with flat graphics half the size of level 4's; 7 has
// the smallest files of the middle levels; 12 makes its smallest files, and `best` also
// tries it on noise and long repeats and lets zlib look as far back as it will.
StripEffort Effort(PngLevel level) {
    switch (level) {
        case PngLevel::Fast:
            return {6, false, kZlibShortChain};
        case PngLevel::Best:
            return {12, true, kZlibFullChain};
        case PngLevel::Standard:
            break;
    }
    return {7, false, kZlibShortChain};
}

// The zlib stream's two header bytes: deflate with a 32 KiB window, the level told the way
// zlib tells it, and the check bits that make the pair a multiple of 31.
std::array<uint8_t, 2> ZlibHeader(int deflateLevel) {
    const unsigned told = deflateLevel < 2 ? 0 : deflateLevel < 6 ? 1 : deflateLevel == 6 ? 2 : 3;
    constexpr unsigned kMethodAndWindow = 0x78;
    const unsigned flags = told << 6;
    const unsigned check = 31 - (kMethodAndWindow * 256 + flags) % 31;
    return {static_cast<uint8_t>(kMethodAndWindow), static_cast<uint8_t>(flags | check % 31)};
}

// Tells a running task whether to go on; told false, the task stops early and fails.
using KeepGoing = std::function<bool()>;
using Task = std::function<bool(size_t index, unsigned thread, const KeepGoing& keepGoing)>;

// Runs task(i) for every i below `count` on up to `threads` threads, the caller's among
// them (thread 0), taking the tasks in order. `onCaller` runs on the caller's thread after
// each task of its own and whenever one of them asks whether to go on; told false, it stops
// every thread. A task that fails stops them too. True when every task ran and succeeded.
class ParallelTasks {
  public:
    ParallelTasks(size_t count, const Task& task) : m_count(count), m_task(task) {}

    bool Run(unsigned threads, const std::function<bool()>& onCaller) {
        const KeepGoing helperGoesOn = [this] { return !m_stop.load(); };
        const KeepGoing callerGoesOn = [&] {
            if (onCaller && !onCaller()) m_stop = true;
            return !m_stop.load();
        };
        std::vector<std::jthread> helpers;
        for (unsigned t = 1; t < threads; ++t) {
            try {
                helpers.emplace_back([this, t, &helperGoesOn] { TakeTasks(t, helperGoesOn); });
            } catch (const std::system_error&) {
                break;  // fewer threads, same result
            }
        }
        TakeTasks(0, callerGoesOn);
        for (std::jthread& helper : helpers)
            helper.join();
        return !m_failed.load() && m_finished.load() == m_count;
    }

  private:
    void TakeTasks(unsigned thread, const KeepGoing& keepGoing) {
        while (!m_stop.load()) {
            const size_t index = m_next.fetch_add(1);
            if (index >= m_count) return;
            if (!m_task(index, thread, keepGoing)) {
                m_failed = true;
                m_stop = true;
                return;
            }
            m_finished.fetch_add(1);
            keepGoing();
        }
    }

    const size_t m_count;
    const Task& m_task;
    std::atomic<size_t> m_next{0};
    std::atomic<size_t> m_finished{0};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_failed{false};
};

// How the rows are cut into strips: whole rows, about kStripBytes each. A strip also
// filters the rows above it that the stream's last 32 KiB before it come from, for a
// deflater that looks back into them (`dictionaryRows`; filtering depends on a row and
// the one above alone, so they come out as the strip above filtered them).
struct StripLayout {
    size_t filteredRowBytes;
    uint32_t rowsPerStrip;
    size_t count;
    uint32_t dictionaryRows;

    StripLayout(uint32_t width, uint32_t height)
        : filteredRowBytes(size_t{width} * kBytesPerPixel + 1),
          rowsPerStrip(std::min(PngStripRows(width), height)),
          count((size_t{height} + rowsPerStrip - 1) / rowsPerStrip),
          dictionaryRows(
              static_cast<uint32_t>((kDictionaryBytes + filteredRowBytes - 1) / filteredRowBytes)) {
    }

    uint32_t FirstRow(size_t strip) const { return static_cast<uint32_t>(strip * rowsPerStrip); }
    uint32_t EndRow(size_t strip, uint32_t height) const {
        return static_cast<uint32_t>(std::min<size_t>((strip + 1) * rowsPerStrip, height));
    }
    size_t MaxStripBytes() const { return size_t{rowsPerStrip} * filteredRowBytes; }
    uint32_t DictionaryRows(size_t strip) const {
        return std::min(dictionaryRows, FirstRow(strip));
    }
};

unsigned ThreadsFor(size_t tasks) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({cores, kMaxThreads, tasks}));
}

void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Appends one chunk: length, type, data, and the CRC of type and data. `prefix` and
// `suffix` are placed around the data inside the same chunk.
void AppendChunk(std::vector<uint8_t>& out, const char type[4], std::span<const uint8_t> data,
                 std::span<const uint8_t> prefix = {}, std::span<const uint8_t> suffix = {}) {
    AppendBe32(out, static_cast<uint32_t>(prefix.size() + data.size() + suffix.size()));
    const size_t crcStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), prefix.begin(), prefix.end());
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), suffix.begin(), suffix.end());
    AppendBe32(out, libdeflate_crc32(0, out.data() + crcStart, out.size() - crcStart));
}

constexpr size_t kChunkFrame = 12;  // length, type and CRC

void AppendHead(std::vector<uint8_t>& out, uint32_t width, uint32_t height) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    AppendBe32(header, width);
    AppendBe32(header, height);
    // 8 bits a sample, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(out, "IHDR", header);
}

// What one thread keeps from strip to strip: its compressors and buffers, made on its
// first strip.
struct StripWorker {
    std::optional<StripDeflater> deflater;
    std::vector<uint32_t> rows[2];  // the row and the one above, when the source fills them
    std::vector<uint8_t> scratch;   // one row for each filter
    PairCounter pairs;
    ByteRoom filtered;  // the dictionary's rows and the strip's, filtered

    // Throws std::bad_alloc when there is no memory.
    void Prepare(PngLevel level, size_t rowBytes, const StripLayout& layout) {
        if (deflater) return;
        // The filtered rows first: every byte of theirs is written, so they are the buffer
        // that gains most from memory freed earlier in the run (already touched pages),
        // where the deflater's room is mostly left untouched.
        filtered =
            ByteRoom(size_t{layout.rowsPerStrip + layout.dictionaryRows} * layout.filteredRowBytes);
        deflater.emplace(Effort(level), layout.MaxStripBytes());
        const size_t rowWords = rowBytes / kBytesPerPixel;
        rows[0].resize(rowWords);
        rows[1].resize(rowWords);
        scratch.resize(kFilterCount * rowBytes);
    }
};

// Appends the strips' IDAT chunks to the file in order as they finish, whichever thread
// finishes them; a strip that finishes before those above it waits in a copy of its own
// size. The first chunk begins with the zlib header and the last ends with the Adler-32 of
// the whole stream, joined from the strips' checksums.
class StripJoiner {
  public:
    StripJoiner(std::vector<uint8_t>& out, size_t strips, std::array<uint8_t, 2> zlibHeader)
        : m_out(out), m_waiting(strips), m_zlibHeader(zlibHeader) {}

    void Finished(size_t strip, std::span<const uint8_t> deflated, uint32_t adler,
                  size_t filteredBytes) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (strip != m_next) {
            m_waiting[strip] = {std::vector<uint8_t>(deflated.begin(), deflated.end()), adler,
                                filteredBytes};
            return;
        }
        Append(deflated, adler, filteredBytes);
        while (m_next < m_waiting.size() && !m_waiting[m_next].deflated.empty()) {
            Waiting waiting = std::move(m_waiting[m_next]);
            Append(waiting.deflated, waiting.adler, waiting.filteredBytes);
        }
    }

  private:
    struct Waiting {
        std::vector<uint8_t> deflated;
        uint32_t adler = 1;
        size_t filteredBytes = 0;
    };

    void Append(std::span<const uint8_t> deflated, uint32_t adler, size_t filteredBytes) {
        m_adler = static_cast<uint32_t>(
            adler32_combine(m_adler, adler, static_cast<z_off_t>(filteredBytes)));
        std::vector<uint8_t> checksum;
        const bool last = m_next + 1 == m_waiting.size();
        if (last) AppendBe32(checksum, m_adler);
        AppendChunk(
            m_out, "IDAT", deflated,
            m_next == 0 ? std::span<const uint8_t>(m_zlibHeader) : std::span<const uint8_t>(),
            checksum);
        ++m_next;
    }

    std::mutex m_mutex;
    std::vector<uint8_t>& m_out;
    std::vector<Waiting> m_waiting;
    std::array<uint8_t, 2> m_zlibHeader;
    size_t m_next = 0;
    uint32_t m_adler = 1;  // Adler-32 of no bytes
};

// Everything one encoding shares between its threads.
struct EncodeJob {
    const RgbaRowSource& source;
    uint32_t width;
    uint32_t height;
    PngLevel level;
    StripLayout layout;
    StripJoiner& joiner;
    std::vector<StripWorker> workers;
    std::atomic<uint32_t> rowsFiltered{0};
    std::atomic<uint32_t> rowsDeflated{0};
    std::atomic<bool> outOfMemory{false};

    size_t RowBytes() const { return size_t{width} * kBytesPerPixel; }
};

// Filters the strip's rows, after its dictionary's, into the worker's buffer; false when
// told to stop.
bool FilterStrip(EncodeJob& job, StripWorker& worker, size_t strip, const KeepGoing& keepGoing) {
    const size_t rowBytes = job.RowBytes();
    const uint32_t stripFirst = job.layout.FirstRow(strip);
    const uint32_t first = stripFirst - job.layout.DictionaryRows(strip);
    const uint32_t end = job.layout.EndRow(strip, job.height);
    const uint8_t* previous = nullptr;
    if (first == 0) {
        // Above the top row the filters see zeros.
        std::fill(worker.rows[1].begin(), worker.rows[1].end(), 0u);
        previous = reinterpret_cast<const uint8_t*>(worker.rows[1].data());
    } else {
        previous = job.source(first - 1, worker.rows[1]);
    }
    uint8_t* filtered = worker.filtered.data();
    uint32_t unreported = 0;
    for (uint32_t y = first; y < end; ++y) {
        const uint8_t* row = job.source(y, worker.rows[(y - first) % 2]);
        FilterRow(row, previous, rowBytes, filtered, worker.scratch.data(), worker.pairs);
        filtered += job.layout.filteredRowBytes;
        previous = row;
        if (y < stripFirst) continue;
        if (++unreported == kRowsBetweenChecks || y + 1 == end) {
            job.rowsFiltered.fetch_add(unreported);
            unreported = 0;
            if (!keepGoing()) return false;
        }
    }
    return true;
}

bool EncodeStrip(EncodeJob& job, size_t strip, unsigned thread, const KeepGoing& keepGoing) {
    StripWorker& worker = job.workers[thread];
    try {
        worker.Prepare(job.level, job.RowBytes(), job.layout);
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;
        return false;
    }
    if (!FilterStrip(job, worker, strip, keepGoing)) return false;
    const uint32_t rows = job.layout.EndRow(strip, job.height) - job.layout.FirstRow(strip);
    const size_t dictionaryBytes =
        size_t{job.layout.DictionaryRows(strip)} * job.layout.filteredRowBytes;
    const std::span<const uint8_t> dictionary(worker.filtered.data(), dictionaryBytes);
    const std::span<const uint8_t> filtered(worker.filtered.data() + dictionaryBytes,
                                            size_t{rows} * job.layout.filteredRowBytes);
    const std::optional<std::span<const uint8_t>> deflated =
        worker.deflater->Deflate(dictionary, filtered, strip + 1 == job.layout.count);
    if (!deflated) return false;
    const uint32_t adler = libdeflate_adler32(1, filtered.data(), filtered.size());
    try {
        job.joiner.Finished(strip, *deflated, adler, filtered.size());
    } catch (const std::bad_alloc&) {
        job.outOfMemory = true;
        return false;
    }
    job.rowsDeflated.fetch_add(rows);
    return true;
}

// Room for the whole file at most: the strips' deflate bounds and every chunk's frame.
size_t PngFileBound(const EncodeJob& job) {
    const size_t bound = StripDeflater::Bound(job.layout.MaxStripBytes()) + kChunkFrame;
    return 8 + (kChunkFrame + 13) + 2 + 4 + job.layout.count * bound + kChunkFrame;
}

}  // namespace

uint32_t PngStripRows(uint32_t width) {
    const size_t filteredRowBytes = size_t{width} * kBytesPerPixel + 1;
    return static_cast<uint32_t>(std::max<size_t>(1, kStripBytes / filteredRowBytes));
}

std::optional<PngLevel> PngLevelFromName(std::string_view name) {
    for (const PngLevelName& entry : kPngLevelNames) {
        if (entry.name == name) return entry.level;
    }
    return std::nullopt;
}

bool EncodeRgbaPng(const RgbaRowSource& rows, uint32_t width, uint32_t height, PngLevel level,
                   std::vector<uint8_t>& out, std::string& error,
                   const ProgressCallback& progress) {
    if (width == 0 || height == 0) {
        error = "cannot write PNG: image is empty";
        return false;
    }
    const StripLayout layout(width, height);
    const size_t startSize = out.size();
    StripJoiner joiner(out, layout.count, ZlibHeader(Effort(level).libdeflateLevel));
    const unsigned threads = ThreadsFor(layout.count);
    EncodeJob job{rows, width, height, level, layout, joiner, {}, {}, {}, {}};
    try {
        job.workers.resize(threads);
        // The file is written in place: its pages are taken only as the strips fill them.
        ReserveLarge(out, out.size() + PngFileBound(job));
        AppendHead(out, width, height);
    } catch (const std::bad_alloc&) {
        out.resize(startSize);
        error = "cannot write PNG: out of memory";
        return false;
    }
    const uint64_t total = uint64_t{2} * height;
    uint64_t reported = 0;
    bool stopped = false;
    // Tells the caller of each row filtered and deflated so far, on the caller's thread.
    const auto report = [&] {
        const uint64_t done = uint64_t{job.rowsFiltered.load()} + job.rowsDeflated.load();
        for (; reported < done && !stopped; ++reported)
            stopped = progress && !progress(reported + 1, total);
        return !stopped;
    };
    const Task task = [&job](size_t strip, unsigned thread, const KeepGoing& keepGoing) {
        return EncodeStrip(job, strip, thread, keepGoing);
    };
    if (!ParallelTasks(layout.count, task).Run(threads, report) || !report()) {
        out.resize(startSize);
        error = stopped           ? "cannot write PNG: stopped"
                : job.outOfMemory ? "cannot write PNG: out of memory"
                                  : "cannot write PNG: deflate failed";
        return false;
    }
    AppendChunk(out, "IEND", {});
    return true;
}

}  // namespace pixmill
