/*
 * Implements the view arithmetic as plain functions on integers and strings, with no Qt types.
 * FitWindowToPicture reaches the window only through the three callbacks it is given.
 */
#include "ViewGeometry.h"

#include <algorithm>
#include <cctype>

namespace pixmill {

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::optional<DropLoader> LoaderFor(const std::string& name) {
    const std::string lower = LowerAscii(name);
    // This is a substring test, so "a.png.txt" also goes to the PNG loader.
    if (lower.find(".png") != std::string::npos) return DropLoader::Png;
    if (lower.find(".bmp") != std::string::npos) return DropLoader::Bmp;
    return std::nullopt;
}

}  // namespace

int64_t ZoomedLength(int64_t length, int zoom) {
    // Integer division truncates: a side of 7 at 250 gives 1750 / 100 = 17.
    return length * zoom / 100;
}

int ZoomToFit(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight) {
    if (width <= 0 || height <= 0) return 100;
    // Whole factors come first: a 100x50 picture in a 450x300 box gives min(4, 6) = 4, that is
    // 400, and the factor is capped at kMaxZoom / 100 = 10.
    const int64_t factor = std::min(boxWidth / width, boxHeight / height);
    if (factor >= 1) return static_cast<int>(std::min<int64_t>(factor, kMaxZoom / 100) * 100);
    // For a picture too large for x1, a 400x200 picture in a 300x300 box gives min(75, 150) = 75
    // percent. The floor of 1 keeps a huge picture from reaching 0.
    const int64_t percent = std::min(boxWidth * 100 / width, boxHeight * 100 / height);
    return static_cast<int>(std::max<int64_t>(percent, 1));
}

int WheelZoom(int zoom, int delta) {
    // The result is clamped rather than rejected: 120 zoomed out gives 100, and 980 zoomed in
    // gives 1000.
    if (delta < 0) return std::max(zoom - kZoomStep, kMinZoom);
    return std::min(zoom + kZoomStep, kMaxZoom);
}

int64_t SourceIndexOf(int64_t zoomedIndex, int64_t sourceLength, int64_t zoomedLength) {
    if (zoomedLength <= 0) return 0;
    // Example: a side of 3 drawn 4 long maps zoomed pixels 0 to 3 onto 0, 0, 1 and 2. The min
    // keeps any index past the end on the last source pixel.
    return std::min(zoomedIndex * sourceLength / zoomedLength, sourceLength - 1);
}

std::optional<DropChoice> ChooseDroppedFile(std::span<const std::string> names) {
    for (size_t i = 0; i < names.size(); ++i) {
        if (const std::optional<DropLoader> loader = LoaderFor(names[i])) {
            return DropChoice{i, *loader};
        }
    }
    return std::nullopt;
}

FitExtra FitWindowExtra(int zoomedWidth, int zoomedHeight, const FitFrame& frame) {
    FitExtra extra;
    if (frame.statusBarVisible) extra.height = frame.statusBarHeight;
    if (frame.toolbarVisible && !frame.toolbarFloating) {
        // A docked bar covers one edge of the view along its long side.
        switch (frame.toolbarSide) {
            case BarSide::Top:
            case BarSide::Bottom:
                // Example: with a toolbarHeight of 28 and an edgeY of 2, 26 is added here, and the
                // 4 for both edges is added below.
                extra.height += frame.toolbarHeight - frame.edgeY;
                break;
            case BarSide::Left:
            case BarSide::Right:
                extra.width += frame.toolbarWidth - 2 * frame.edgeX;
                break;
        }
    }
    extra.width += 2 * frame.edgeX;
    extra.height += 2 * frame.edgeY;
    // The horizontal check runs first and after the edges are added. A horizontal bar's height can
    // therefore push the height past the screen and bring in the vertical bar too, but not the
    // other way round.
    if (zoomedWidth + extra.width > frame.screenWidth) {
        extra.height += frame.horizontalScrollBarHeight;
    }
    if (zoomedHeight + extra.height > frame.screenHeight) {
        extra.width += frame.verticalScrollBarWidth;
    }
    return extra;
}

void FitWindowToPicture(int zoomedWidth, int zoomedHeight, FitExtra extra,
                        const FitWindowCalls& window) {
    const int width = window.nonClientWidth() + zoomedWidth + extra.width;
    int around = window.nonClientHeight() + extra.height;
    window.resize(width, zoomedHeight + around);
    // There are at most two re-measurements, and the loop stops as soon as the height around the
    // picture no longer changes after a resize.
    for (int again = 0; again < 2; ++again) {
        const int measured = window.nonClientHeight() + extra.height;
        if (measured == around) return;
        around = measured;
        window.resize(width, zoomedHeight + around);
    }
}

}  // namespace pixmill
