#include "picture/PngConvert.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <thread>

#include "picture/LargeBuffer.h"
#include "picture/PixelRows.h"

namespace pixmill {

namespace {

// The picture's own colours are bytes already; stored as they are, they give the same PNG
// pixels as the float path the buffer offers (c / 255, times 255, truncated, is c again).
// Each colour word becomes its pixel's four bytes in place; the row's bytes are returned.
const uint8_t* StoreRgbaRow(std::span<uint32_t> colors, bool keepAlpha) {
    auto* rgba = reinterpret_cast<uint8_t*>(colors.data());
    for (const uint32_t rgb : colors) {
        rgba[0] = static_cast<uint8_t>(rgb >> 16);
        rgba[1] = static_cast<uint8_t>(rgb >> 8);
        rgba[2] = static_cast<uint8_t>(rgb);
        rgba[3] = keepAlpha ? static_cast<uint8_t>(rgb >> 24) : 0xFF;
        rgba += 4;
    }
    return reinterpret_cast<const uint8_t*>(colors.data());
}

// Pictures from this many pixels up are built on a second thread.
constexpr uint64_t kOverlapPixels = uint64_t{1} << 20;
// Decoded rows that may wait for the builder.
constexpr size_t kRingBytes = size_t{4} << 20;
// Built block rows are published to a reader in batches of about this size: a reader that
// keeps up with the loader then wakes a few hundred times for a large picture, not once
// a row.
constexpr size_t kPublishBytes = size_t{256} << 10;

// Builds the block as the decoder hands the rows over. For a large picture on a machine
// with more than one core, a second thread builds the block rows while the decoder inflates
// the next ones: each decoded row is copied into a ring of rows that the builder empties.
//
// Given `started`, the block is handed over as soon as the header is read, and the rows,
// once built, are published to the reader through a CRowsReady; a load that does not end
// well (a decoding error, a sink given up) marks it failed.
class BlockSink : public CPngRowSink {
  public:
    explicit BlockSink(bool isPicture, const PngBlockStarted* started = nullptr,
                       const PngBlockMaker* makeBlock = nullptr)
        : m_bPicture(isPicture), m_pStarted(started), m_pMakeBlock(makeBlock) {}
    ~BlockSink() override {
        StopBuilder(true);
        if (m_ready) m_ready->End(false);
    }
    BlockSink(const BlockSink&) = delete;
    BlockSink& operator=(const BlockSink&) = delete;

    bool Begin(uint32_t width, uint32_t height, bool usesAlpha, std::string& error) override {
        m_image = m_pMakeBlock != nullptr && *m_pMakeBlock
                      ? (*m_pMakeBlock)(width, height)
                      : BmpImage::CreateStandard24(static_cast<int32_t>(width),
                                                   static_cast<int32_t>(height));
        if (m_image == nullptr) {
            error = "out of memory";
            return false;
        }
        m_pBlock = m_image.get();
        m_nWidth = width;
        m_nHeight = height;
        m_bUsesAlpha = usesAlpha;
        if (m_pStarted != nullptr && !HandOver(error)) return false;
        if (uint64_t{width} * height >= kOverlapPixels && std::thread::hardware_concurrency() > 1) {
            StartBuilder();
        }
        return true;
    }

    // With the builder, rows are decoded straight into their slot of the ring, once the
    // builder has freed it.
    uint8_t* RowBuffer(uint32_t y) override {
        if (!m_builder.joinable()) return nullptr;
        for (uint32_t built = m_built.load(std::memory_order_acquire); y - built >= m_nRingRows;
             built = m_built.load(std::memory_order_acquire)) {
            m_built.wait(built, std::memory_order_acquire);
        }
        return Slot(y);
    }

    void Row(uint32_t y, const uint8_t* rgba) override {
        if (!m_builder.joinable()) {
            BuildRow(y, rgba);
            PublishBuilt(y + 1);
            return;
        }
        // Rows that were not decoded into their slot (an interlaced file's, decoded whole
        // first) are copied there once it is free.
        uint8_t* slot = RowBuffer(y);
        if (rgba != slot) std::memcpy(slot, rgba, RowBytes());
        m_decoded.store(y + 1, std::memory_order_release);
        m_decoded.notify_one();
    }

    // The block, once every row has been handed over.
    std::unique_ptr<BmpImage> Take() {
        StopBuilder(false);
        return std::move(m_image);
    }

    // After the whole file has been read without error: every row is final.
    void Complete() {
        StopBuilder(false);
        if (m_ready) m_ready->End(true);
    }

  private:
    size_t RowBytes() const { return size_t{m_nWidth} * 4; }
    uint8_t* Slot(uint32_t y) { return m_ring.data() + (y % m_nRingRows) * RowBytes(); }

    void BuildRow(uint32_t y, const uint8_t* rgba) {
        BuildBlockRow(rgba, m_nWidth, m_bUsesAlpha, m_bPicture,
                      m_pBlock->Row(static_cast<int32_t>(y)));
    }

    // Shares the block, its rows still zero, with whoever `started` gives it to.
    bool HandOver(std::string& error) {
        try {
            m_ready = std::make_shared<CRowsReady>(static_cast<int>(m_nHeight));
            m_nPublishRows = static_cast<uint32_t>(
                std::clamp<size_t>(kPublishBytes / m_pBlock->Stride(), 1, m_nHeight));
            std::shared_ptr<BmpImage> block(std::move(m_image));
            m_shared = block;
            const Status status = (*m_pStarted)(std::move(block), m_ready);
            if (!status) error = status.message;
            return status.ok;
        } catch (const std::bad_alloc&) {
            error = "out of memory";
            return false;
        }
    }

    // Rows 0 .. built - 1 are in the block; publishes them a batch at a time. Called by
    // whichever thread builds the rows.
    void PublishBuilt(uint32_t built) {
        if (!m_ready) return;
        if (built - m_nPublished < m_nPublishRows && built < m_nHeight) return;
        m_ready->Publish(static_cast<int>(built));
        m_nPublished = built;
    }

    // Without a ring or a thread the rows are simply built on the decoder's thread.
    void StartBuilder() {
        try {
            m_nRingRows = static_cast<uint32_t>(
                std::clamp<size_t>(kRingBytes / RowBytes(), 2, size_t{m_nHeight}));
            m_ring.resize(size_t{m_nRingRows} * RowBytes());
            m_builder = std::thread([this] { BuildHandedRows(); });
        } catch (const std::exception&) {
            std::vector<uint8_t>().swap(m_ring);
        }
    }

    void BuildHandedRows() {
        for (uint32_t next = 0; next < m_nHeight;) {
            m_decoded.wait(next, std::memory_order_acquire);
            if (m_bStop.load()) return;
            const uint32_t ready = std::min(m_decoded.load(std::memory_order_acquire), m_nHeight);
            for (; next < ready; ++next)
                BuildRow(next, Slot(next));
            m_built.store(next, std::memory_order_release);
            m_built.notify_one();
            PublishBuilt(next);
        }
    }

    // After the last row the builder ends by itself; `abandon` ends it at once, for a
    // decoding that failed part of the way.
    void StopBuilder(bool abandon) {
        if (!m_builder.joinable()) return;
        if (abandon) {
            m_bStop.store(true);
            m_decoded.store(m_nHeight + 1, std::memory_order_release);
            m_decoded.notify_one();
        }
        m_builder.join();
    }

    bool m_bPicture;
    const PngBlockStarted* m_pStarted;
    const PngBlockMaker* m_pMakeBlock;
    bool m_bUsesAlpha = false;
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    std::unique_ptr<BmpImage> m_image;   // owned here until Take, unless handed over
    std::shared_ptr<BmpImage> m_shared;  // the block once handed over
    BmpImage* m_pBlock = nullptr;        // where the rows are built, either way
    std::shared_ptr<CRowsReady> m_ready;
    uint32_t m_nPublishRows = 1;
    uint32_t m_nPublished = 0;
    uint32_t m_nRingRows = 0;
    std::vector<uint8_t> m_ring;
    std::atomic<uint32_t> m_decoded{0};  // rows handed over
    std::atomic<uint32_t> m_built{0};    // rows built, their slots free again
    std::atomic<bool> m_bStop{false};
    std::thread m_builder;
};

}  // namespace

namespace {

std::unique_ptr<BmpImage> MakeStatedBlock(PngStatedSize size) {
    return BmpImage::CreateStandard24(static_cast<int32_t>(size.width),
                                      static_cast<int32_t>(size.height));
}

}  // namespace

void CPngEarlyBlock::Start(std::span<const uint8_t> head) {
    const std::optional<PngStatedSize> size = StatedPngSize(head.data(), head.size());
    if (!size || uint64_t{size->width} * size->height * 3 < kLargeBufferBytes) return;
    try {
        m_block =
            std::async(std::launch::async, [stated = *size] { return MakeStatedBlock(stated); });
    } catch (const std::exception&) {
        // No thread: the block is made when the header is read.
    }
}

std::unique_ptr<BmpImage> CPngEarlyBlock::Take(uint32_t width, uint32_t height) {
    std::unique_ptr<BmpImage> block;
    if (m_block.valid()) block = m_block.get();
    if (block && block->Width() == static_cast<int32_t>(width) &&
        block->Height() == static_cast<int32_t>(height)) {
        return block;
    }
    block.reset();
    return MakeStatedBlock({width, height});
}

void BuildBlockRow(const uint8_t* rgba, size_t width, bool useAlpha, bool isPicture, uint8_t* bgr) {
    for (size_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
        const unsigned alpha = useAlpha ? rgba[3] : 255u;
        // Pure black that is not fully transparent stays apart from transparency.
        if (isPicture && alpha > 0 && (rgba[0] | rgba[1] | rgba[2]) == 0) {
            bgr[0] = bgr[1] = bgr[2] = 1;
            continue;
        }
        bgr[0] = PremultiplyBytes(alpha, rgba[2]);
        bgr[1] = PremultiplyBytes(alpha, rgba[1]);
        bgr[2] = PremultiplyBytes(alpha, rgba[0]);
    }
}

std::unique_ptr<BmpImage> BuildBlockFromPng(const CPngBuffer& png, bool isPicture) {
    const uint32_t width = png.GetWidth();
    const uint32_t height = png.GetHeight();
    std::unique_ptr<BmpImage> image =
        BmpImage::CreateStandard24(static_cast<int32_t>(width), static_cast<int32_t>(height));
    if (image == nullptr) return nullptr;
    for (uint32_t y = 0; y < height; ++y) {
        BuildBlockRow(png.Row(y), width, png.UsesAlpha(), isPicture,
                      image->Row(static_cast<int32_t>(y)));
    }
    return image;
}

std::unique_ptr<BmpImage> DecodePngAsBlock(const uint8_t* data, size_t length, bool isPicture,
                                           std::string& error) {
    BlockSink sink(isPicture);
    if (!DecodePngRows(data, length, sink, error)) return nullptr;
    return sink.Take();
}

bool DecodePngPublishingRows(const uint8_t* data, size_t length, bool isPicture,
                             const PngBlockStarted& started, std::string& error,
                             const PngBlockMaker& makeBlock) {
    BlockSink sink(isPicture, &started, &makeBlock);
    if (!DecodePngRows(data, length, sink, error)) return false;
    sink.Complete();
    return true;
}

bool EncodeBlockAsPng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error,
                      const ProgressCallback& progress, bool keepAlpha, PngLevel level) {
    const CPixelRows pixels(image);
    const RgbaRowSource rows = [&pixels, keepAlpha](uint32_t y, std::span<uint32_t> scratch) {
        pixels.ReadColors(static_cast<int>(y), scratch);
        return StoreRgbaRow(scratch, keepAlpha);
    };
    return EncodeRgbaPng(rows, static_cast<uint32_t>(image.Width()),
                         static_cast<uint32_t>(image.Height()), level, out, error, progress);
}

}  // namespace pixmill
