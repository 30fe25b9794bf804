#include "formats/console/ConsoleFormats.h"

namespace pixmill {

namespace {

// The two formats differ only in their title and colour words.
constexpr CharacterFormat FourColorFormat(std::string_view title, ColorPacker pack) {
    return {.title = title,
            .palette = WordPalette(pack, /*braceOnSameLine=*/false, /*perLine=*/4),
            .dataType = "unsigned char",
            .dataBraceOnSameLine = false,
            .characterBytes = 16,
            .encode = EncodePlanes<2>};
}

constexpr CharacterFormat kGb4 = FourColorFormat("GB 4 Color picture data", PackBgr555);
constexpr CharacterFormat kWs4 = FourColorFormat("WS 4 Color picture data", PackRgb444);

constexpr CharacterDecoding kGb4Decoding{2, UnpackWord<kBgr555>, DecodePlanes<2>};
constexpr CharacterDecoding kWs4Decoding{2, UnpackWord<kRgb444>, DecodePlanes<2>};

}  // namespace

constexpr CharacterDescription kGb4Format{{kGb4, kGb4Decoding}};
constexpr CharacterDescription kWs4Format{{kWs4, kWs4Decoding}};

}  // namespace pixmill
