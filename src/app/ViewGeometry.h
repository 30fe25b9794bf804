// The view's arithmetic, apart from any window so that it can be checked case by case:
// zoomed sizes, wheel steps, which source pixel a zoomed pixel repeats, which dropped file
// is loaded, and how large the main window must be to show the zoomed picture whole.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace pixmill {

inline constexpr int kMinZoom = 100;
inline constexpr int kMaxZoom = 1000;
inline constexpr int kZoomStep = 50;

// A side of the picture drawn at `zoom` percent, the fraction dropped: 3 at 150 is 4.
int64_t ZoomedLength(int64_t length, int zoom);

// The zoom in percent at which a width x height picture fits a box: the largest whole
// factor (100, 200 ...) when it fits at x1, otherwise the largest percentage at which it
// fits, at least 1.
int ZoomToFit(int64_t width, int64_t height, int64_t boxWidth, int64_t boxHeight);

// One wheel notch: down (negative delta) zooms out a step, anything else zooms in a step,
// within 100..1000 whatever the size of the delta.
int WheelZoom(int zoom, int delta);

// The source pixel that zoomed pixel `zoomedIndex` repeats, for a side of `sourceLength`
// drawn `zoomedLength` long: nearest neighbour, left and top edges aligned.
int64_t SourceIndexOf(int64_t zoomedIndex, int64_t sourceLength, int64_t zoomedLength);

// Which loader a dropped file goes to.
enum class DropLoader { Png, Bmp };
struct DropChoice {
    size_t index;  // position of the file in the drop
    DropLoader loader;
};
// The first name that contains ".png" or ".bmp" anywhere, in any case (".png" is looked for
// first, so a name holding both is a PNG). Nothing when no name contains either.
std::optional<DropChoice> ChooseDroppedFile(std::span<const std::string> names);

// What fitting the main window needs to know of it. `edge` is the width of the view's
// frame line; scroll-bar sizes and the screen size are the platform's.
enum class BarSide { Top, Bottom, Left, Right };
struct FitFrame {
    bool statusBarVisible = false;
    int statusBarHeight = 0;
    bool toolbarVisible = false;
    bool toolbarFloating = false;
    BarSide toolbarSide = BarSide::Top;
    int toolbarWidth = 0;
    int toolbarHeight = 0;
    int edgeX = 0;
    int edgeY = 0;
    int horizontalScrollBarHeight = 0;
    int verticalScrollBarWidth = 0;
    int screenWidth = 0;  // room a window's client area can have
    int screenHeight = 0;
};

// What the client area needs beyond the zoomed picture: the bars and the view's edges,
// and room for a scroll bar when the picture will not fit on the screen.
struct FitExtra {
    int width = 0;
    int height = 0;
};
FitExtra FitWindowExtra(int zoomedWidth, int zoomedHeight, const FitFrame& frame);

// Resizes a window to zoomedWidth + extra.width plus its non-client width, by the height
// likewise. The non-client height is measured again after each resize, because the menu
// bar wraps to more or fewer lines at a new width; at most three resizes are made.
struct FitWindowCalls {
    std::function<int()> nonClientWidth;
    std::function<int()> nonClientHeight;
    std::function<void(int width, int height)> resize;
};
void FitWindowToPicture(int zoomedWidth, int zoomedHeight, FitExtra extra,
                        const FitWindowCalls& window);

}  // namespace pixmill
