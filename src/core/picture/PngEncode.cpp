#include "picture/PngEncode.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "picture/LargeBuffer.h"

namespace pixmill {

namespace {

constexpr size_t kBytesPerPixel = 4;
constexpr int kCompressionLevel = 9;
constexpr int kWindowBits = 15;
constexpr size_t kWindowSize = size_t{1} << kWindowBits;
// libpng's own settings for filtered rows: memory level 8 and the Z_FILTERED strategy.
constexpr int kMemLevel = 8;
// Filtered bytes a strip holds at least. Large enough that priming and the flush between
// strips cost next to nothing in size, small enough to share the work evenly and to report
// progress often.
constexpr size_t kStripBytes = 2 * 1024 * 1024;
// Filtered bytes deflate takes at a time; between pieces the encoding reports progress
// and can be stopped.
constexpr size_t kPieceBytes = 256 * 1024;
constexpr unsigned kMaxThreads = 8;

enum FilterType : uint8_t { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

// libpng's weight of a filtered byte: its distance from zero taken as signed.
inline unsigned Weight(uint8_t value) {
    return value < 128 ? value : 256u - value;
}

inline uint8_t PaethPredictor(int left, int up, int upLeft) {
    const int towardsLeft = std::abs(up - upLeft);
    const int towardsUp = std::abs(left - upLeft);
    const int towardsUpLeft = std::abs(left + up - 2 * upLeft);
    if (towardsLeft <= towardsUp && towardsLeft <= towardsUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(towardsUp <= towardsUpLeft ? up : upLeft);
}

// Each filter writes the row filtered with it and returns the sum of its weights.
size_t FilterSub(const uint8_t* row, size_t rowBytes, uint8_t* out) {
    size_t sum = 0;
    for (size_t i = 0; i < rowBytes; ++i) {
        const uint8_t left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - left);
        sum += Weight(out[i]);
    }
    return sum;
}

size_t FilterUp(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    size_t sum = 0;
    for (size_t i = 0; i < rowBytes; ++i) {
        out[i] = static_cast<uint8_t>(row[i] - previous[i]);
        sum += Weight(out[i]);
    }
    return sum;
}

size_t FilterAverage(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    size_t sum = 0;
    for (size_t i = 0; i < rowBytes; ++i) {
        const unsigned left = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - ((left + previous[i]) >> 1));
        sum += Weight(out[i]);
    }
    return sum;
}

size_t FilterPaeth(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* out) {
    size_t sum = 0;
    for (size_t i = 0; i < rowBytes; ++i) {
        const bool hasLeft = i >= kBytesPerPixel;
        const int left = hasLeft ? row[i - kBytesPerPixel] : 0;
        const int upLeft = hasLeft ? previous[i - kBytesPerPixel] : 0;
        out[i] = static_cast<uint8_t>(row[i] - PaethPredictor(left, previous[i], upLeft));
        sum += Weight(out[i]);
    }
    return sum;
}

size_t SumOfWeights(const uint8_t* row, size_t rowBytes) {
    size_t sum = 0;
    for (size_t i = 0; i < rowBytes; ++i)
        sum += Weight(row[i]);
    return sum;
}

// Filters one row the way libpng does by default: every filter is tried and the one with
// the smallest sum of weights wins, the earlier one on a tie. `filtered` receives the
// filter type byte and the row; `scratch` holds kFilterCount rows.
void FilterRow(const uint8_t* row, const uint8_t* previous, size_t rowBytes, uint8_t* filtered,
               uint8_t* scratch) {
    std::array<size_t, kFilterCount> sums{};
    sums[kNone] = SumOfWeights(row, rowBytes);
    sums[kSub] = FilterSub(row, rowBytes, scratch + kSub * rowBytes);
    sums[kUp] = FilterUp(row, previous, rowBytes, scratch + kUp * rowBytes);
    sums[kAverage] = FilterAverage(row, previous, rowBytes, scratch + kAverage * rowBytes);
    sums[kPaeth] = FilterPaeth(row, previous, rowBytes, scratch + kPaeth * rowBytes);
    const auto best =
        static_cast<uint8_t>(std::min_element(sums.begin(), sums.end()) - sums.begin());
    filtered[0] = best;
    std::memcpy(filtered + 1, best == kNone ? row : scratch + best * rowBytes, rowBytes);
}

// Tells a running task whether to go on; told false, the task stops early and fails.
using KeepGoing = std::function<bool()>;
using Task = std::function<bool(size_t index, const KeepGoing& keepGoing)>;

// Runs task(i) for every i below `count` on up to `threads` threads, the caller's among
// them, taking the tasks in order. `onCaller` runs on the caller's thread after each task
// of its own and whenever one of them asks whether to go on; told false, it stops every
// thread. A task that fails stops them too. True when every task ran and succeeded.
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
                helpers.emplace_back([&] { TakeTasks(helperGoesOn); });
            } catch (const std::system_error&) {
                break;  // fewer threads, same result
            }
        }
        TakeTasks(callerGoesOn);
        for (std::jthread& helper : helpers)
            helper.join();
        return !m_failed.load() && m_finished.load() == m_count;
    }

  private:
    void TakeTasks(const KeepGoing& keepGoing) {
        while (!m_stop.load()) {
            const size_t index = m_next.fetch_add(1);
            if (index >= m_count) return;
            if (!m_task(index, keepGoing)) {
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

// Ends a deflate stream on every way out.
class DeflateGuard {
  public:
    explicit DeflateGuard(z_stream& stream) : m_stream(stream) {}
    ~DeflateGuard() { deflateEnd(&m_stream); }
    DeflateGuard(const DeflateGuard&) = delete;
    DeflateGuard& operator=(const DeflateGuard&) = delete;

  private:
    z_stream& m_stream;
};

// One strip's filtered rows and the 32 KiB (or less) before them.
struct StripInput {
    const uint8_t* dictionary;
    size_t dictionaryLength;
    const uint8_t* data;
    size_t length;
    size_t rowBytes;  // filtered row: type byte and pixels
    bool last;
};

// Passes `length` bytes (none to flush) through deflate with `flush`, growing `out` when
// zlib needs more room.
bool RunDeflate(z_stream& stream, const uint8_t* data, size_t length, int flush,
                std::vector<uint8_t>& out) {
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(length);
    for (;;) {
        stream.next_out = out.data() + stream.total_out;
        stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_ERROR) return false;
        const bool complete = flush == Z_FINISH ? result == Z_STREAM_END
                                                : stream.avail_in == 0 && stream.avail_out > 0;
        if (complete) return true;
        out.resize(out.size() * 2);
    }
}

// Deflates one strip as raw deflate blocks. A strip other than the last ends on a flush to a
// byte boundary with the stream left open, so the strips' outputs concatenated are one
// deflate stream; the dictionary is the data just before the strip, so matches reach back
// across the join as they would in one pass. The rows go in by pieces; after each,
// `rowsDone` is told how many rows it held and may stop the strip.
bool DeflateStrip(const StripInput& in, std::vector<uint8_t>& out,
                  const std::function<bool(uint32_t rows)>& rowsDone) {
    z_stream stream{};
    if (deflateInit2(&stream, kCompressionLevel, Z_DEFLATED, -kWindowBits, kMemLevel, Z_FILTERED) !=
        Z_OK) {
        return false;
    }
    DeflateGuard guard(stream);
    if (in.dictionaryLength > 0 &&
        deflateSetDictionary(&stream, in.dictionary, static_cast<uInt>(in.dictionaryLength)) !=
            Z_OK) {
        return false;
    }
    // Room for the worst case plus the flush marker; more only if zlib asks for it.
    out.resize(deflateBound(&stream, in.length) + 16);
    const size_t pieceBytes = std::max<size_t>(1, kPieceBytes / in.rowBytes) * in.rowBytes;
    for (size_t done = 0; done < in.length; done += pieceBytes) {
        const size_t piece = std::min(pieceBytes, in.length - done);
        if (!RunDeflate(stream, in.data + done, piece, Z_NO_FLUSH, out) ||
            !rowsDone(static_cast<uint32_t>(piece / in.rowBytes))) {
            return false;
        }
    }
    if (!RunDeflate(stream, nullptr, 0, in.last ? Z_FINISH : Z_SYNC_FLUSH, out)) return false;
    out.resize(stream.total_out);
    return true;
}

void AppendBe32(std::vector<uint8_t>& out, uint32_t value) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                              static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Appends one chunk: length, type, data, and the CRC of type and data. `prefix` and
// `suffix` are placed around the data inside the same chunk.
void AppendChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t length,
                 const std::vector<uint8_t>& prefix = {}, const std::vector<uint8_t>& suffix = {}) {
    AppendBe32(out, static_cast<uint32_t>(prefix.size() + length + suffix.size()));
    const size_t crcStart = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), prefix.begin(), prefix.end());
    if (length > 0) out.insert(out.end(), data, data + length);
    out.insert(out.end(), suffix.begin(), suffix.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), out.data() + crcStart,
                            static_cast<uInt>(out.size() - crcStart));
    AppendBe32(out, static_cast<uint32_t>(crc));
}

// How the rows are cut into strips: whole rows, about kStripBytes each.
struct StripLayout {
    size_t filteredRowBytes;
    uint32_t rowsPerStrip;
    size_t count;

    StripLayout(uint32_t width, uint32_t height)
        : filteredRowBytes(size_t{width} * kBytesPerPixel + 1),
          rowsPerStrip(static_cast<uint32_t>(
              std::clamp<size_t>(kStripBytes / filteredRowBytes, 1, std::max(height, 1u)))),
          count((size_t{height} + rowsPerStrip - 1) / rowsPerStrip) {}

    uint32_t FirstRow(size_t strip) const { return static_cast<uint32_t>(strip * rowsPerStrip); }
    uint32_t EndRow(size_t strip, uint32_t height) const {
        return static_cast<uint32_t>(std::min<size_t>((strip + 1) * rowsPerStrip, height));
    }
};

unsigned ThreadsFor(size_t tasks) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<size_t>({cores, kMaxThreads, tasks}));
}

// Everything one encoding shares between its threads.
struct EncodeJob {
    const uint8_t* pixels;
    uint32_t width;
    uint32_t height;
    StripLayout layout;
    // Every row: filter type byte, then the row. Written whole before it is read, so it is
    // not zero-filled first.
    std::unique_ptr<uint8_t[]> filtered;
    std::vector<std::vector<uint8_t>> strips;  // deflated strips
    std::vector<uLong> adlers;                 // Adler-32 of each strip's filtered bytes
    std::atomic<uint32_t> rowsDeflated{0};

    size_t RowBytes() const { return size_t{width} * kBytesPerPixel; }
    const uint8_t* StripData(size_t strip) const {
        return filtered.get() + layout.FirstRow(strip) * layout.filteredRowBytes;
    }
    size_t StripLength(size_t strip) const {
        return size_t{layout.EndRow(strip, height) - layout.FirstRow(strip)} *
               layout.filteredRowBytes;
    }
};

bool FilterStrip(EncodeJob& job, size_t strip) {
    std::vector<uint8_t> scratch;
    std::vector<uint8_t> zeroRow;
    try {
        scratch.resize(kFilterCount * job.RowBytes());
        zeroRow.assign(job.RowBytes(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const size_t rowBytes = job.RowBytes();
    for (uint32_t y = job.layout.FirstRow(strip); y < job.layout.EndRow(strip, job.height); ++y) {
        const uint8_t* row = job.pixels + y * rowBytes;
        const uint8_t* previous = y == 0 ? zeroRow.data() : row - rowBytes;
        FilterRow(row, previous, rowBytes, job.filtered.get() + y * job.layout.filteredRowBytes,
                  scratch.data());
    }
    return true;
}

bool DeflateStripOf(EncodeJob& job, size_t strip, const KeepGoing& keepGoing) {
    const uint8_t* data = job.StripData(strip);
    const size_t length = job.StripLength(strip);
    const size_t before = static_cast<size_t>(data - job.filtered.get());
    const size_t dictionaryLength = std::min(before, kWindowSize);
    job.adlers[strip] = adler32(adler32(0, nullptr, 0), data, static_cast<uInt>(length));
    const StripInput input{
        data - dictionaryLength,      dictionaryLength, data, length, job.layout.filteredRowBytes,
        strip + 1 == job.layout.count};
    const auto rowsDone = [&](uint32_t rows) {
        job.rowsDeflated.fetch_add(rows);
        return keepGoing();
    };
    try {
        return DeflateStrip(input, job.strips[strip], rowsDone);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The zlib stream's Adler-32: the strips' checksums joined in order.
uLong StreamAdler(const EncodeJob& job) {
    uLong adler = adler32(0, nullptr, 0);
    for (size_t strip = 0; strip < job.layout.count; ++strip) {
        adler =
            adler32_combine(adler, job.adlers[strip], static_cast<z_off_t>(job.StripLength(strip)));
    }
    return adler;
}

// Bytes the whole file takes: signature, IHDR, one IDAT a strip (zlib header and checksum
// inside), IEND; each chunk 12 bytes around its data.
size_t PngFileSize(const EncodeJob& job) {
    constexpr size_t kChunkFrame = 12;
    size_t size = 8 + (kChunkFrame + 13) + kChunkFrame + 2 + 4;
    for (const std::vector<uint8_t>& strip : job.strips)
        size += kChunkFrame + strip.size();
    return size;
}

void AppendPng(const EncodeJob& job, std::vector<uint8_t>& out) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // One allocation for the file rather than copies as it grows.
    ReserveLarge(out, out.size() + PngFileSize(job));
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    AppendBe32(header, job.width);
    AppendBe32(header, job.height);
    // 8 bits a sample, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    header.insert(header.end(), {8, 6, 0, 0, 0});
    AppendChunk(out, "IHDR", header.data(), header.size());
    // zlib header of a 32 KiB window at the highest level: 0x78 0xDA.
    const std::vector<uint8_t> zlibHeader = {0x78, 0xDA};
    std::vector<uint8_t> adler;
    AppendBe32(adler, static_cast<uint32_t>(StreamAdler(job)));
    const std::vector<uint8_t> none;
    for (size_t strip = 0; strip < job.layout.count; ++strip) {
        const std::vector<uint8_t>& bytes = job.strips[strip];
        AppendChunk(out, "IDAT", bytes.data(), bytes.size(), strip == 0 ? zlibHeader : none,
                    strip + 1 == job.layout.count ? adler : none);
    }
    AppendChunk(out, "IEND", nullptr, 0);
}

}  // namespace

bool EncodeRgbaPng(const uint8_t* pixels, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& out, std::string& error,
                   const std::function<bool()>& rowWritten) {
    if (width == 0 || height == 0) {
        error = "cannot write PNG: image is empty";
        return false;
    }
    EncodeJob job{pixels, width, height, StripLayout(width, height), {}, {}, {}};
    const size_t startSize = out.size();
    try {
        const size_t filteredBytes = job.layout.filteredRowBytes * height;
        job.filtered = std::make_unique_for_overwrite<uint8_t[]>(filteredBytes);
        AdviseHugePages(job.filtered.get(), filteredBytes);
        job.strips.resize(job.layout.count);
        job.adlers.resize(job.layout.count);
    } catch (const std::bad_alloc&) {
        error = "cannot write PNG: out of memory";
        return false;
    }
    const unsigned threads = ThreadsFor(job.layout.count);
    const Task filterTask = [&job](size_t s, const KeepGoing&) { return FilterStrip(job, s); };
    if (!ParallelTasks(job.layout.count, filterTask).Run(threads, {})) {
        error = "cannot write PNG: out of memory";
        return false;
    }
    uint32_t rowsReported = 0;
    bool stopped = false;
    // Tells the caller of each row deflated so far, on the caller's thread.
    const auto reportRows = [&] {
        const uint32_t rows = std::min(job.rowsDeflated.load(), height);
        for (; rowsReported < rows && !stopped; ++rowsReported) {
            stopped = rowWritten && !rowWritten();
        }
        return !stopped;
    };
    const Task deflateTask = [&job](size_t s, const KeepGoing& keepGoing) {
        return DeflateStripOf(job, s, keepGoing);
    };
    if (!ParallelTasks(job.layout.count, deflateTask).Run(threads, reportRows) || !reportRows()) {
        error = stopped ? "cannot write PNG: stopped" : "cannot write PNG: deflate failed";
        return false;
    }
    try {
        AppendPng(job, out);
    } catch (const std::bad_alloc&) {
        out.resize(startSize);
        error = "cannot write PNG: out of memory";
        return false;
    }
    return true;
}

}  // namespace pixmill
