/*
 * Converts between PNG pixels (8-bit RGBA rows) and the block picture (standard 24-bit BGR rows).
 * To decode, DecodePngRows streams the PNG's rows into a BlockSink. The sink makes the block when
 * Begin gives the size, and turns each row with BuildBlockRow, which premultiplies by alpha.
 * BuildBlockFromPng does the same from a buffer that is already decoded. To encode, each block
 * row's colours are read through CPixelRows, packed into the CPngBuffer's RGBA rows, and then
 * encoded. One progress counter runs across both stages.
 */
#include "doc/PngConvert.h"

#include "doc/PixelRows.h"

namespace pixmill {

namespace {

// The picture's own colours are bytes already; stored as they are, they give the same PNG
// pixels as the float path the buffer offers (c / 255, times 255, truncated, is c again).
void StoreRgbaRow(const std::vector<uint32_t>& colors, bool keepAlpha, uint8_t* rgba) {
    for (const uint32_t rgb : colors) {
        rgba[0] = static_cast<uint8_t>(rgb >> 16);
        rgba[1] = static_cast<uint8_t>(rgb >> 8);
        rgba[2] = static_cast<uint8_t>(rgb);
        // Without keepAlpha every pixel is written fully opaque, whatever the top byte holds.
        rgba[3] = keepAlpha ? static_cast<uint8_t>(rgb >> 24) : 0xFF;
        rgba += 4;
    }
}

// Builds the block row by row as the decoder hands the rows over.
class BlockSink : public CPngRowSink {
  public:
    // Row relies on Begin having returned true, because it writes into m_image without a null
    // check.
    explicit BlockSink(bool isPicture) : m_bPicture(isPicture) {}

    bool Begin(uint32_t width, uint32_t height, bool usesAlpha, std::string& error) override {
        m_image =
            BmpImage::CreateStandard24(static_cast<int32_t>(width), static_cast<int32_t>(height));
        m_nWidth = width;
        m_bUsesAlpha = usesAlpha;
        // The out-of-memory message is set only on failure, so a decoder that stops when Begin
        // returns false passes this text back.
        if (m_image == nullptr) error = "out of memory";
        return m_image != nullptr;
    }
    void Row(uint32_t y, const uint8_t* rgba) override {
        BuildBlockRow(rgba, m_nWidth, m_bUsesAlpha, m_bPicture,
                      m_image->Row(static_cast<int32_t>(y)));
    }
    // Moves the block out, so a second call returns null.
    std::unique_ptr<BmpImage> Take() { return std::move(m_image); }

  private:
    bool m_bPicture;
    bool m_bUsesAlpha = false;
    uint32_t m_nWidth = 0;
    std::unique_ptr<BmpImage> m_image;
};

}  // namespace

// Output is in BGR order, so bgr[0] comes from rgba[2]; for example RGBA (10, 20, 30, 255) becomes
// the bytes 30, 20, 10 through PremultiplyBytes.
void BuildBlockRow(const uint8_t* rgba, size_t width, bool useAlpha, bool isPicture, uint8_t* bgr) {
    for (size_t x = 0; x < width; ++x, rgba += 4, bgr += 3) {
        // When the PNG has no alpha, every pixel is taken at full alpha 255.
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
    // Null only when the block cannot be made; no row has been written by then.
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

bool EncodeBlockAsPng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error,
                      const ProgressCallback& progress, bool keepAlpha) {
    const int width = image.Width();
    const int height = image.Height();
    // Twice the height: the row loop below advances the counter once per row, and goOn is also
    // handed to Encode for the rest. For example, at height 100 the rows report steps 1 to 100 of
    // 200.
    const uint64_t total = 2 * static_cast<uint64_t>(height);
    uint64_t done = 0;
    // With no callback this always continues. done is raised before the call, so the first report
    // is 1.
    const auto goOn = [&] { return !progress || progress(++done, total); };
    CPngBuffer png;
    if (!png.Allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        error = png.GetError();
        return false;
    }
    const CPixelRows rows(image);
    // One colour buffer of the picture's width, refilled for every row.
    std::vector<uint32_t> colors(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        rows.ReadColors(y, colors);
        StoreRgbaRow(colors, keepAlpha, png.Row(static_cast<uint32_t>(y)));
        // A stop while packing returns before Encode runs, so `out` is not touched by this
        // function.
        if (!goOn()) {
            error = "stopped";
            return false;
        }
    }
    if (!png.Encode(out, goOn)) {
        error = png.GetError();
        return false;
    }
    return true;
}

}  // namespace pixmill
