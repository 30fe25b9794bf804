// The decode target: any bytes as a converted main file and its side files, read back by
// the format's decoder; what decodes is written as a picture and must load again.
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "decode/DecodeJob.h"
#include "formats/mz/Mz2200Color8.h"

namespace pixmill::fuzz {

namespace {

// What a file of the input stands for: the main file, a side file named by its extension,
// or an eight-colour plane file named by its letter.
struct FileRole {
    std::string_view sideExtension;  // empty for the main file and the planes
    char planeLetter;                // 0 unless a plane
};

constexpr FileRole kRoles[] = {
    {"", 0},     {".dat", 0}, {".pal", 0}, {".p16", 0}, {".p32", 0},
    {".bas", 0}, {"", 'B'},   {"", 'R'},   {"", 'G'},
};

struct DecodeCase {
    const FormatInfo* format;
    int kindIndex;   // may lie outside the kinds: the decode then reads the first kind
    int width;       // 0: no --width
    bool pngOutput;  // write the decoded picture as PNG instead of BMP
};

std::string MainPath(const DecodeCase& decodeCase) {
    const std::string extension(ExtensionFor(*decodeCase.format, decodeCase.kindIndex));
    return (ScratchFolder() / ("in" + extension)).string();
}

std::string RolePath(const DecodeCase& decodeCase, const FileRole& role) {
    const std::string main = MainPath(decodeCase);
    if (role.planeLetter != 0) {
        const FormatInfo& format = *decodeCase.format;
        const int kindIndex = decodeCase.kindIndex < format.kindCount ? decodeCase.kindIndex : 0;
        return PlaneFilePath(main, KindExtension(format.kinds[static_cast<size_t>(kindIndex)]),
                             role.planeLetter);
    }
    if (role.sideExtension.empty()) return main;
    const size_t dot = main.rfind('.');
    return main.substr(0, dot) + std::string(role.sideExtension);
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    Require(static_cast<bool>(out), "a scratch file can be written");
}

void RemoveScratchFiles() {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        std::filesystem::remove(entry.path(), ignored);
    }
}

// The map of a character format and the attribute file beside it: role bytes 0xF0 and
// 0xF1 (every other byte picks one of kRoles).
constexpr uint8_t kMapRole = 0xF0;
constexpr uint8_t kAttributeRole = 0xF1;

std::string MapPath() {
    return (ScratchFolder() / "map.bin").string();
}

std::string PathOfRole(const DecodeCase& decodeCase, uint8_t role) {
    if (role == kMapRole) return MapPath();
    if (role == kAttributeRole) return (ScratchFolder() / "map.atr").string();
    return RolePath(decodeCase, kRoles[role % std::size(kRoles)]);
}

// Files: a role byte, a 16-bit little-endian length, the bytes (fewer when the input ends).
// The main file always exists, empty unless the input gives one. True when a map was given.
bool WriteFiles(const DecodeCase& decodeCase, std::span<const uint8_t> rest) {
    RemoveScratchFiles();
    WriteFile(MainPath(decodeCase), {});
    bool map = false;
    while (rest.size() >= 3) {
        map = map || rest[0] == kMapRole;
        const size_t length = std::min<size_t>(rest[1] | size_t{rest[2]} << 8, rest.size() - 3);
        WriteFile(PathOfRole(decodeCase, rest[0]), rest.subspan(3, length));
        rest = rest.subspan(3 + length);
    }
    return map;
}

// A decoded picture is a file the program opens again, of the same size.
void RequireLoadsAgain(const BmpImage& image, const DecodeCase& decodeCase, std::string_view name,
                       const std::vector<FileIdentity>& inputs) {
    const std::string path =
        (ScratchFolder() / (std::string(name) + (decodeCase.pngOutput ? ".png" : ".bmp"))).string();
    const Status written = WriteDecodedPicture(image, path, inputs);
    Require(static_cast<bool>(written), "a decoded picture can be written");
    CPIXMILLDoc doc;
    Require(static_cast<bool>(doc.OnOpenDocument(path)), "a written decoded picture loads");
    Require(
        doc.GetBitmap()->Width() == image.Width() && doc.GetBitmap()->Height() == image.Height(),
        "a decoded picture loads at its size");
}

}  // namespace

// Input: format index, kind index (bit 7: write PNG), width (16 bits, little-endian; for a
// character format with a map, the top two bits are its tile base), files.
int FuzzDecode(std::span<const uint8_t> input) {
    constexpr size_t kHeader = 4;
    if (input.size() < kHeader) return 0;
    const FormatInfo* format = FindFormat(input[0] % FMT_COUNT);
    if (format == nullptr) return 0;
    const DecodeCase decodeCase{format, (input[1] & 0x7F) % (format->kindCount + 1),
                                input[2] | input[3] << 8, (input[1] & 0x80) != 0};
    const bool map = WriteFiles(decodeCase, input.subspan(kHeader));

    CDecodeRequest request;
    request.format = format;
    request.kindIndex = decodeCase.kindIndex;
    request.inPath = MainPath(decodeCase);
    if (decodeCase.width != 0) request.width = decodeCase.width;
    // A character format reads the map given; any other refuses nothing for it.
    if (map && format->description->TileMap() != nullptr) {
        request.tiles.mapPath = MapPath();
        request.tiles.tileBase = input[3] >> 6;
    }
    CDecodedPicture decoded;
    const Status status = RunDecode(request, decoded);
    if (!status) {
        Require(status.message.find(ScratchFolder().string()) != std::string::npos,
                "a refused decode names the file");
        return 0;
    }
    Require(decoded.picture != nullptr, "a decode that succeeds gives a picture");
    RequireLoadsAgain(*decoded.picture, decodeCase, "picture", decoded.filesRead);
    if (decoded.mask) RequireLoadsAgain(*decoded.mask, decodeCase, "mask", decoded.filesRead);
    return 0;
}

}  // namespace pixmill::fuzz
