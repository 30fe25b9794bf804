/*
 * Links each shape's facts to its procedures. For both characters and bitmaps, one overload writes
 * with the encoding row, one reads back with the encoding and decoding rows, one checks loss, and
 * one lists the files a conversion makes. Only the character writer and reader also take the map
 * facts.
 */
#include "formats/console/ConsoleFormats.h"

#include "base/Names.h"
#include "convert/CharacterRun.h"

namespace pixmill {

namespace {

// The palettes' side files of the binary kind, in the order they are written, then the
// main file.
std::vector<std::string> FilesWithPalettes(std::span<const PaletteTable> palettes, FileKind kind,
                                           std::string_view outPath) {
    // In C the palettes are arrays inside the main file, so only the binary kind adds a side path
    // for each palette, all before the main path; a bitmap with no palettes gives just the main
    // path.
    std::vector<std::string> files;
    if (kind != FileKind::C) {
        for (const PaletteTable& table : palettes) {
            files.push_back(SidePath(outPath, table.sideExtension));
        }
    }
    files.emplace_back(outPath);
    return files;
}

}  // namespace

void WriteFormat(CConversionJob& job, const CharacterFacts& facts) {
    // The character mapping pairs the target's map with the decoding row's index width of 2, 4 or
    // 8 bits, which is the same row the reader is given.
    ConvertCharacters(job, facts.encoding, {facts.map, facts.decoding.indexBits});
}

Status ReadFormat(CDecodeJob& job, const CharacterFacts& facts) {
    return DecodeCharacters(job, facts.encoding, facts.decoding, facts.map);
}

void CheckFormatLoss(const CLossInput& input, const CharacterFacts& facts, CLossReport& report) {
    CheckCharacterLoss(input, facts.encoding, facts.decoding, report);
}

std::vector<std::string> FormatFiles(const CharacterFacts& facts, FileKind kind,
                                     std::string_view outPath) {
    return FilesWithPalettes({&facts.encoding.palette, 1}, kind, outPath);
}

void WriteFormat(CConversionJob& job, const BitmapFacts& facts) {
    ConvertBitmap(job, facts.encoding);
}

Status ReadFormat(CDecodeJob& job, const BitmapFacts& facts) {
    return DecodeBitmap(job, facts.encoding, facts.decoding);
}

void CheckFormatLoss(const CLossInput& input, const BitmapFacts& facts, CLossReport& report) {
    CheckBitmapLoss(input, facts.encoding, facts.decoding, report);
}

std::vector<std::string> FormatFiles(const BitmapFacts& facts, FileKind kind,
                                     std::string_view outPath) {
    return FilesWithPalettes(facts.encoding.palettes, kind, outPath);
}

}  // namespace pixmill
