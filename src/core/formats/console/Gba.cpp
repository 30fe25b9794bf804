#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

constexpr PaletteTable kGbaPalette =
    WordPalette(PackBgr555, /*braceOnSameLine=*/true, /*perLine=*/8);

constexpr CharacterFormat GbaCharacters(std::string_view title, int characterBytes,
                                        void (*encode)(const CCell&, std::span<uint8_t>)) {
    return {.title = title,
            .palette = kGbaPalette,
            .dataType = "unsigned char",
            .dataBraceOnSameLine = true,
            .characterBytes = characterBytes,
            .encode = encode};
}

constexpr CharacterFormat kGba16 =
    GbaCharacters("GBA 16 Color picture data", 32, EncodePairs</*leftHigh=*/false>);
constexpr CharacterFormat kGba256 =
    GbaCharacters("GBA 256 Color picture data", 64, EncodeIndexBytes);

constexpr BitmapFormat kGba32768 = DirectColorBitmap(kConsoleLayout, "GBA 32768 Color picture data",
                                                     2, EncodeColorRow<PackBgr555>);

constexpr CharacterDecoding kGba16Decoding{4, UnpackWord<kBgr555>, DecodePairs</*leftHigh=*/false>};
constexpr CharacterDecoding kGba256Decoding{8, UnpackWord<kBgr555>, DecodeIndexBytes};

uint32_t OpaqueBgr555(uint32_t word) {
    return 0xFF000000u | UnpackWord<kBgr555>(word);
}

constexpr BitmapDecoding kGba32768Decoding =
    DirectColorDecoding(PackBgr555, OpaqueBgr555, /*storesAlpha=*/false);

}  // namespace

constexpr CharacterDescription kGba16Format{{kGba16, kGba16Decoding}};
constexpr CharacterDescription kGba256Format{{kGba256, kGba256Decoding}};
constexpr BitmapDescription kGba32768Format{{kGba32768, kGba32768Decoding}};

}  // namespace pixmill
