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

// The three differ in the title, the value and its width. A 16-bit value is the swapped
// word, so writing it low byte first puts the word's high byte first.
constexpr BitmapFormat BoardBitmap(std::string_view title, int valueBytes,
                                   void (*encodeRow)(const BitmapRow&, std::vector<uint32_t>&)) {
    return {.header = {"//\t", false},
            .title = title,
            .palettes = {},
            .dataType = valueBytes == 1 ? "const unsigned char" : "const unsigned short",
            .sizeAsProduct = true,
            .digits = 2 * valueBytes,
            .perLine = 0,
            .binaryBytes = valueBytes,
            .form = PixelForm::Colors,
            .pixelsPerValue = 1,
            .encodeRow = encodeRow};
}

constexpr BitmapFormat kTinyScreen256 =
    BoardBitmap("TinyScreen 256 Color picture data", 1, EncodeColorRow<TinyScreen256Value>);
constexpr BitmapFormat kTinyScreen65536 = BoardBitmap("TinyScreen 65536 Color(RGB565) picture data",
                                                      2, EncodeColorRow<TinyScreen65536Value>);
constexpr BitmapFormat kPyBadge65536 =
    BoardBitmap("PyBadge 65536 Color(RGB565) picture data", 2, EncodeColorRow<PyBadge65536Value>);

uint32_t SwappedBgr565Color(uint32_t value) {
    return UnpackWord<kBgr565>(SwapBytes16(value));
}

uint32_t SwappedRgb565Color(uint32_t value) {
    return UnpackWord<kRgb565>(SwapBytes16(value));
}

constexpr BitmapDecoding BoardDecoding(uint32_t (*colorValue)(uint32_t),
                                       uint32_t (*valueColor)(uint32_t)) {
    return {.unpackers = {},
            .colorPalette = 0,
            .colorValue = colorValue,
            .valueColor = valueColor,
            .storesAlpha = false};
}

constexpr BitmapDecoding kTinyScreen256Decoding =
    BoardDecoding(TinyScreen256Value, UnpackWord<kBgr233>);
constexpr BitmapDecoding kTinyScreen65536Decoding =
    BoardDecoding(TinyScreen65536Value, SwappedBgr565Color);
constexpr BitmapDecoding kPyBadge65536Decoding =
    BoardDecoding(PyBadge65536Value, SwappedRgb565Color);

}  // namespace

constexpr BitmapDescription kTinyScreen256Format{{kTinyScreen256, kTinyScreen256Decoding}};
constexpr BitmapDescription kTinyScreen65536Format{{kTinyScreen65536, kTinyScreen65536Decoding}};
constexpr BitmapDescription kPyBadge65536Format{{kPyBadge65536, kPyBadge65536Decoding}};

}  // namespace pixmill
