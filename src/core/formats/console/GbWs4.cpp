#include "formats/console/GbWs4.h"

#include "formats/console/ConsoleDecode.h"
#include "formats/console/ConsoleFormat.h"

namespace pixmill {

namespace {

void EncodeTwoPlanes(const CCell& cell, std::span<uint8_t> bytes) {
    EncodePlaneRows(cell, 2, bytes);
}

// The two formats differ only in their title and colour words.
constexpr CharacterFormat FourColorFormat(std::string_view title, ColorPacker pack) {
    return {.title = title,
            .palette = {.pack = pack,
                        .wordBytes = 2,
                        .sideExtension = ".pal",
                        .cType = "const unsigned short",
                        .cName = "Palet",
                        .braceOnSameLine = false,
                        .perLine = 4},
            .dataType = "unsigned char",
            .dataBraceOnSameLine = false,
            .characterBytes = 16,
            .encode = EncodeTwoPlanes};
}

constexpr CharacterFormat kGb4 = FourColorFormat("GB 4 Color picture data", PackBgr555);
constexpr CharacterFormat kWs4 = FourColorFormat("WS 4 Color picture data", PackRgb444);

void DecodeTwoPlanes(std::span<const uint8_t> bytes, std::span<uint8_t> indexes) {
    DecodePlaneRows(bytes, 2, indexes);
}

constexpr CharacterDecoding kGb4Decoding{2, UnpackBgr555, DecodeTwoPlanes};
constexpr CharacterDecoding kWs4Decoding{2, UnpackRgb444, DecodeTwoPlanes};

}  // namespace

void ConvertGb4(CConversionJob& job) {
    ConvertCharacters(job, kGb4);
}

void ConvertWs4(CConversionJob& job) {
    ConvertCharacters(job, kWs4);
}

Status DecodeGb4(CDecodeJob& job) {
    return DecodeCharacters(job, kGb4, kGb4Decoding);
}

Status DecodeWs4(CDecodeJob& job) {
    return DecodeCharacters(job, kWs4, kWs4Decoding);
}

void CheckLossGb4(const CLossInput& input, CLossReport& report) {
    CheckCharacterLoss(input, kGb4, kGb4Decoding, report);
}

void CheckLossWs4(const CLossInput& input, CLossReport& report) {
    CheckCharacterLoss(input, kWs4, kWs4Decoding, report);
}

}  // namespace pixmill
