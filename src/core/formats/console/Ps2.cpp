#include <array>

#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// Palette colours: black is fully transparent, every other colour opaque.
uint32_t PaletteWord16(uint32_t rgb) {
    return PackAbgr1555(rgb, rgb != 0);
}

uint32_t PaletteWord32(uint32_t rgb) {
    return rgb == 0 ? 0 : PackAbgr8888(rgb, 0xFF);
}

constexpr PaletteTable Palette16(std::string_view cType) {
    return {.pack = PaletteWord16,
            .wordBytes = 2,
            .sideExtension = ".p16",
            .cType = cType,
            .cName = "Palet16",
            .braceOnSameLine = false,
            .perLine = 8};
}

constexpr PaletteTable kPalette32{.pack = PaletteWord32,
                                  .wordBytes = 4,
                                  .sideExtension = ".p32",
                                  .cType = "const unsigned int",
                                  .cName = "Palet32",
                                  .braceOnSameLine = false,
                                  .perLine = 4};

constexpr std::array kPalettes16 = {Palette16("const unsigned short"), kPalette32};
constexpr std::array kPalettes256 = {Palette16("unsigned short"), kPalette32};

// Two pixels to a byte, the left one in the high nibble. The indexes of the pictures the
// format is meant for are below 16; larger ones keep the low 8 bits of the sum.
void EncodeHighNibbleFirst(const BitmapRow& row, std::vector<uint32_t>& values) {
    for (size_t x = 0; x + 1 < row.indexes.size(); x += 2) {
        values.push_back((row.indexes[x] * 16u + row.indexes[x + 1]) & 0xFF);
    }
}

void EncodeIndexes(const BitmapRow& row, std::vector<uint32_t>& values) {
    values.insert(values.end(), row.indexes.begin(), row.indexes.end());
}

// The transparency of a pixel: the blue of the mask pixel at the same place when there is
// a mask, otherwise opaque for every colour value but 0.
template <uint32_t (*Pack)(uint32_t color, uint32_t alpha)>
void EncodeWithAlpha(const BitmapRow& row, std::vector<uint32_t>& values) {
    for (size_t x = 0; x < row.colors.size(); ++x) {
        const uint32_t color = row.colors[x];
        const uint32_t alpha = row.mask.empty() ? (color != 0 ? 0xFF : 0) : BlueOf(row.mask[x]);
        values.push_back(Pack(color, alpha));
    }
}

uint32_t DirectWord16(uint32_t color, uint32_t alpha) {
    return PackAbgr1555(color, alpha != 0);
}

constexpr CHeaderStyle kHeader{"// ", true};

constexpr BitmapFormat IndexedFormat(std::string_view title, std::span<const PaletteTable> palettes,
                                     int pixelsPerValue,
                                     void (*encodeRow)(const BitmapRow&, std::vector<uint32_t>&)) {
    // The data array is declared as unsigned short of width x height elements, although
    // it holds byte values (and, with 16 colours, only half that many).
    return {.header = kHeader,
            .title = title,
            .palettes = palettes,
            .dataType = "unsigned short",
            .sizeAsProduct = false,
            .digits = 2,
            .perLine = 8,
            .binaryBytes = 1,
            .form = PixelForm::Indexes,
            .pixelsPerValue = pixelsPerValue,
            .encodeRow = encodeRow};
}

constexpr BitmapFormat kPs2Color16 =
    IndexedFormat("PS2 16 Color picture data", kPalettes16, 2, EncodeHighNibbleFirst);
constexpr BitmapFormat kPs2Color256 =
    IndexedFormat("PS2 256 Color picture data", kPalettes256, 1, EncodeIndexes);

constexpr BitmapFormat kPs2Color32768 = DirectColorBitmap(
    kConsoleLayout, "PS2 32768 Color picture data", 2, EncodeWithAlpha<DirectWord16>);
constexpr BitmapFormat kPs2FullColor = DirectColorBitmap(
    kConsoleLayout, "PS2 Full color picture data", 4, EncodeWithAlpha<PackAbgr8888>);

// The picture's colours come from the 32-bit palette, which holds them exactly.
constexpr std::array<ColorUnpacker, 2> kPaletteUnpackers = {UnpackWord<kBgr555>,
                                                            UnpackWord<kAbgr8888>};

constexpr BitmapDecoding kIndexedDecoding{.unpackers = kPaletteUnpackers,
                                          .colorPalette = 1,
                                          .colorValue = nullptr,
                                          .valueColor = nullptr,
                                          .storesAlpha = false};

uint32_t OpaqueWord16(uint32_t color) {
    return DirectWord16(color, 0xFF);
}

// Bit 15 set (opaque) gives alpha 0xFF, clear gives 0.
uint32_t Word16Color(uint32_t word) {
    return ((word & 0x8000u) != 0 ? 0xFF000000u : 0) | UnpackWord<kBgr555>(word);
}

uint32_t OpaqueAbgr8888(uint32_t color) {
    return PackAbgr8888(color, 0xFF);
}

uint32_t Abgr8888Color(uint32_t value) {
    return (value & 0xFF000000u) | UnpackWord<kAbgr8888>(value);
}

constexpr BitmapDecoding kColor32768Decoding =
    DirectColorDecoding(OpaqueWord16, Word16Color, /*storesAlpha=*/true);
constexpr BitmapDecoding kFullColorDecoding =
    DirectColorDecoding(OpaqueAbgr8888, Abgr8888Color, /*storesAlpha=*/true);

}  // namespace

constexpr BitmapDescription kPs2Color16Format{{kPs2Color16, kIndexedDecoding}};
constexpr BitmapDescription kPs2Color256Format{{kPs2Color256, kIndexedDecoding}};
constexpr BitmapDescription kPs2Color32768Format{{kPs2Color32768, kColor32768Decoding}};
constexpr BitmapDescription kPs2FullColorFormat{{kPs2FullColor, kFullColorDecoding}};

}  // namespace pixmill
