#include "picture/FileType.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pixmill {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(std::span<const uint8_t> head, std::span<const uint8_t> prefix) {
    return head.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), head.begin());
}

// ASCII comparison that ignores case: "a.PNG" names a PNG file as much as "a.png" does.
bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase) {
    return std::equal(
        text.begin(), text.end(), lowerCase.begin(), lowerCase.end(),
        [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

PictureFileType SniffPictureType(std::span<const uint8_t> head) {
    if (head.size() >= 2 && head[0] == 'B' && (head[1] == 'M' || head[1] == 'A')) {
        return PictureFileType::Bmp;
    }
    if (StartsWith(head, kPngSignature)) return PictureFileType::Png;
    return PictureFileType::Unknown;
}

// The extension runs from the last dot to the end; a name without a dot is compared whole,
// so "png" alone is not a PNG name but ".png" is.
PictureFileType PictureTypeByName(std::string_view fileName) {
    const size_t dot = fileName.rfind('.');
    const std::string_view extension =
        dot == std::string_view::npos ? fileName : fileName.substr(dot);
    if (EqualsIgnoringCase(extension, ".png")) return PictureFileType::Png;
    if (EqualsIgnoringCase(extension, ".bmp")) return PictureFileType::Bmp;
    return PictureFileType::Unknown;
}

PictureFileType PictureTypeOf(std::string_view fileName, std::span<const uint8_t> head) {
    const PictureFileType named = PictureTypeByName(fileName);
    return named != PictureFileType::Unknown ? named : SniffPictureType(head);
}

Status CheckPictureType(std::string_view fileName, std::span<const uint8_t> head) {
    const PictureFileType actual = SniffPictureType(head);
    if (actual != PictureFileType::Unknown && PictureTypeOf(fileName, head) == actual) {
        return Status::Ok();
    }
    switch (actual) {
        case PictureFileType::Png:
            return Status::Error("is a PNG file, not a BMP file (its name does not end in .png)");
        case PictureFileType::Bmp:
            return Status::Error("is a BMP file, not a PNG file (its name ends in .png)");
        case PictureFileType::Unknown:
            break;
    }
    if (head.empty()) return Status::Error("file is empty");
    return Status::Error("not a BMP or PNG file");
}

}  // namespace pixmill
