#include "formats/console/TinyScreen.h"

#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// A colour that is not pure black but whose packed value would be 0 becomes the darkest
// blue instead, so that 0 stays black only.
constexpr uint32_t kDarkest256 = 0x20;
constexpr uint32_t kDarkest65536 = 0x0800;

template <ColorPacker Pack>
uint32_t SwappedWord(uint32_t color) {
    const uint32_t word = Pack(color);
    return SwapBytes16(word == 0 && color != 0 ? kDarkest65536 : word);
}

}  // namespace

uint32_t TinyScreen256Value(uint32_t color) {
    const uint32_t value = PackBgr233(color);
    return value == 0 && color != 0 ? kDarkest256 : value;
}

uint32_t TinyScreen65536Value(uint32_t color) {
    return SwappedWord<PackBgr565>(color);
}

uint32_t PyBadge65536Value(uint32_t color) {
    return SwappedWord<PackRgb565>(color);
}

namespace {

// The board kind: "//\t" header lines without an empty line, the size as a product and one
// pixel row to a line.
constexpr DirectColorLayout kBoardLayout{{"//\t", false}, true, 0};

// The three differ in the title, the value and its width. A 16-bit value is the swapped
// word, so writing it low byte first puts the word's high byte first.
constexpr BitmapFormat kTinyScreen256 = DirectColorBitmap(
    kBoardLayout, "TinyScreen 256 Color picture data", 1, EncodeColorRow<TinyScreen256Value>);
constexpr BitmapFormat kTinyScreen65536 =
    DirectColorBitmap(kBoardLayout, "TinyScreen 65536 Color(RGB565) picture data", 2,
                      EncodeColorRow<TinyScreen65536Value>);
constexpr BitmapFormat kPyBadge65536 = DirectColorBitmap(
    kBoardLayout, "PyBadge 65536 Color(RGB565) picture data", 2, EncodeColorRow<PyBadge65536Value>);

uint32_t SwappedBgr565Color(uint32_t value) {
    return UnpackWord<kBgr565>(SwapBytes16(value));
}

uint32_t SwappedRgb565Color(uint32_t value) {
    return UnpackWord<kRgb565>(SwapBytes16(value));
}

constexpr BitmapDecoding kTinyScreen256Decoding =
    DirectColorDecoding(TinyScreen256Value, UnpackWord<kBgr233>, /*storesAlpha=*/false);
constexpr BitmapDecoding kTinyScreen65536Decoding =
    DirectColorDecoding(TinyScreen65536Value, SwappedBgr565Color, /*storesAlpha=*/false);
constexpr BitmapDecoding kPyBadge65536Decoding =
    DirectColorDecoding(PyBadge65536Value, SwappedRgb565Color, /*storesAlpha=*/false);

}  // namespace

constexpr BitmapDescription kTinyScreen256Format{{kTinyScreen256, kTinyScreen256Decoding}};
constexpr BitmapDescription kTinyScreen65536Format{{kTinyScreen65536, kTinyScreen65536Decoding}};
constexpr BitmapDescription kPyBadge65536Format{{kPyBadge65536, kPyBadge65536Decoding}};

}  // namespace pixmill
