#include "doc/PngConvert.h"

#include "doc/PixelRows.h"

namespace pixmill {

namespace {

// Colour component c (0..1) weighted by alpha, as a byte. Single-precision float and
// truncation, exactly as pictures have always been converted.
uint8_t Premultiply(float alpha, float component) {
    return static_cast<uint8_t>(static_cast<int>((alpha * component) * 255.0f));
}

// Writes one pixel of the block row as blue, green, red.
void StorePixel(uint8_t* pixel, const float rgba[4], bool isPicture) {
    const bool isBlack = rgba[0] == 0.0f && rgba[1] == 0.0f && rgba[2] == 0.0f;
    if (isPicture && isBlack && rgba[3] > 0.0f) {
        pixel[0] = pixel[1] = pixel[2] = 1;
        return;
    }
    pixel[0] = Premultiply(rgba[3], rgba[2]);
    pixel[1] = Premultiply(rgba[3], rgba[1]);
    pixel[2] = Premultiply(rgba[3], rgba[0]);
}

float ComponentOf(uint32_t rgb, int shift) {
    return static_cast<float>((rgb >> shift) & 0xFF) / 255.0f;
}

}  // namespace

std::unique_ptr<BmpImage> BuildBlockFromPng(const CPngBuffer& png, bool isPicture) {
    const int32_t width = static_cast<int32_t>(png.GetWidth());
    const int32_t height = static_cast<int32_t>(png.GetHeight());
    std::unique_ptr<BmpImage> image = BmpImage::CreateStandard24(width, height);
    if (image == nullptr) return nullptr;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            float rgba[4];
            png.GetRgba(rgba, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            StorePixel(row + 3 * static_cast<size_t>(x), rgba, isPicture);
        }
    }
    return image;
}

bool EncodeBlockAsPng(const BmpImage& image, std::vector<uint8_t>& out, std::string& error,
                      const ProgressCallback& progress, bool keepAlpha) {
    const int width = image.Width();
    const int height = image.Height();
    const uint64_t total = 2 * static_cast<uint64_t>(height);
    uint64_t done = 0;
    const auto goOn = [&] { return !progress || progress(++done, total); };
    CPngBuffer png;
    if (!png.Allocate(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        error = png.GetError();
        return false;
    }
    const CPixelRows rows(image);
    std::vector<uint32_t> colors(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        rows.ReadColors(y, colors);
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = colors[static_cast<size_t>(x)];
            png.SetRgba(static_cast<uint32_t>(x), static_cast<uint32_t>(y), ComponentOf(rgb, 16),
                        ComponentOf(rgb, 8), ComponentOf(rgb, 0),
                        keepAlpha ? ComponentOf(rgb, 24) : 1.0f);
        }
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
