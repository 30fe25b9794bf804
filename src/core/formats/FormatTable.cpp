/*
 * Holds a compile-time table of output formats and answers questions about it. Each row gives the
 * format's index, short name, list text, up to three file kinds with a count of how many apply,
 * the depth groups it is offered for, a description and colour model, and optionally a kind mask.
 * Lookups go by index, which the static checks keep equal to row position, or by short name
 * ignoring case. The kind helpers turn a chosen kind index into the kind, its extension, its
 * output files, or whether the main file is written. CheckTileOptions checks tile options against
 * the tile map that the format's description reports.
 */
#include "base/FormatTable.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "formats/ColorModels.h"
#include "formats/console/ConsoleFormats.h"
#include "formats/console/Fc4.h"
#include "formats/mz/MzFormats.h"

namespace pixmill {

namespace {

using enum FileKind;

// The kind arrays are fixed at three entries, and the row's count says how many apply: kBinC with
// count 2 offers BIN and C. FindKindIndex and KindAt read only the first count entries, and the
// third BIN fills the fixed size.
constexpr std::array<FileKind, 3> kBinC = {BIN, C, BIN};
constexpr std::array<FileKind, 3> kBin = {BIN, BIN, BIN};
constexpr std::array<FileKind, 3> kBas = {BAS, BAS, BAS};
constexpr std::array<FileKind, 3> kAsm = {ASM, ASM, ASM};
constexpr std::array<FileKind, 3> kBinMztAsm = {BIN, MZT, ASM};

// Kind bitmasks made with KindBit, given as the optional last column of the PS2 direct-colour rows
// and the MZ-2200 eight-colour row.
constexpr unsigned kMaskInBinAndC = KindBit(BIN) | KindBit(C);
constexpr unsigned kMaskInAsm = KindBit(ASM);

// Depth-group masks for a row's offeredFor field. OfferedDepthsText turns kNot1, for example, into
// "4, 8, 24 or 32".
constexpr unsigned k4 = DEPTH_4_AND_OTHERS;
constexpr unsigned k4And8 = DEPTH_4_AND_OTHERS | DEPTH_8;
constexpr unsigned kNot1 = DEPTH_4_AND_OTHERS | DEPTH_8 | DEPTH_24_AND_MORE;
constexpr unsigned kAll = DEPTH_ALL;

// clang-format off
constexpr FormatInfo kFormats[] = {
    {FMT_FC_4,             "fc4",             "FC 4 色",                   kBinC, 2, k4,     &kFc4Format, &kFcColors},
    {FMT_GB_4,             "gb4",             "GB 4 色",                   kBinC, 2, k4,     &kGb4Format, &kBgr555Characters4},
    {FMT_WS_4,             "ws4",             "WS 4 色",                   kBinC, 2, k4,     &kWs4Format, &kRgb444Characters4},
    {FMT_WS_16_PLANE,      "ws16-plane",      "WS 16 色プレーン",          kBinC, 2, k4,     &kWs16PlaneFormat, &kRgb444Characters16},
    {FMT_WS_16_PACKED,     "ws16-packed",     "WS 16 色パックドピクセル",  kBinC, 2, k4,     &kWs16PackedFormat, &kRgb444Characters16},
    {FMT_GBA_16,           "gba16",           "GBA/NDS 16 色",             kBinC, 2, k4,     &kGba16Format, &kBgr555Characters16},
    {FMT_GBA_256,          "gba256",          "GBA/NDS 256 色",            kBinC, 2, k4And8, &kGba256Format, &kBgr555Characters256},
    {FMT_GBA_32768,        "gba32768",        "GBA/NDS 32768 色",          kBinC, 2, kAll,   &kGba32768Format, &kBgr555Direct},
    {FMT_PS2_16,           "ps2-16",          "PS2 16 色",                 kBinC, 2, k4,     &kPs2Color16Format, &kPs2Indexed16},
    {FMT_PS2_256,          "ps2-256",         "PS2 256 色",                kBinC, 2, k4And8, &kPs2Color256Format, &kPs2Indexed256},
    {FMT_PS2_32768,        "ps2-32768",       "PS2 32768 色",              kBinC, 2, kAll,   &kPs2Color32768Format, &kPs2Direct15, kMaskInBinAndC},
    {FMT_PS2_FULL,         "ps2-full",        "PS2 1677 万色",             kBinC, 2, kAll,   &kPs2FullColorFormat, &kPs2Direct24, kMaskInBinAndC},
    {FMT_PICROSS,          "picross",         "ピクロス用データ",          kBinC, 2, kAll,   &kPicrossFormat, &kBlackAndWhite},
    {FMT_MZ2500_16,        "mz2500-16",       "MZ-2500 GSAVE 16 色",       kBin,  1, k4, &kMz2500Gsave16Format, &kMz2500Palette16},
    {FMT_MZ2500_256,       "mz2500-256",      "MZ-2500 GSAVE 256 色",      kBin,  1, kAll, &kMz2500Gsave256Format, &kGrb332Direct},
    {FMT_TINYSCREEN_256,   "tinyscreen256",   "TinyScreen 256 色",         kBinC, 2, kAll,   &kTinyScreen256Format, &kBgr233Direct},
    {FMT_TINYSCREEN_65536, "tinyscreen65536", "TinyScreen 65536 色",       kBinC, 2, kAll,   &kTinyScreen65536Format, &kRgb565Direct},
    {FMT_PYBADGE_65536,    "pybadge65536",    "PyBadge 65536 色",          kBinC, 2, kAll,   &kPyBadge65536Format, &kRgb565Direct},
    {FMT_MZ2200_1_BASIC,   "mz2200-1-basic",  "MZ-2200 1 色 BASIC用",      kBas,  1, kAll, &kMz2200Color1BasicFormat, &kBlackAndWhite},
    {FMT_MZ2200_8_BASIC,   "mz2200-8-basic",  "MZ-2200 8 色 BASIC用",      kBas,  1, kNot1, &kMz2200Color8BasicFormat, &kMz2200DigitalColors},
    {FMT_MZ2200_1,         "mz2200-1",        "MZ-2200 1 色",              kAsm,  1, kAll, &kMz2200Color1Format, &kBlackAndWhite},
    {FMT_MZ2200_1_16X2,    "mz2200-1-16x2",   "MZ-2200 1 色 16x2",         kAsm,  1, kAll, &kMz2200Color1Char16x2Format, &kBlackAndWhite},
    {FMT_MZ2200_1_16X4,    "mz2200-1-16x4",   "MZ-2200 1 色 16x4",         kAsm,  1, kAll, &kMz2200Color1Char16x4Format, &kBlackAndWhite},
    {FMT_MZ2200_1_16X8,    "mz2200-1-16x8",   "MZ-2200 1 色 16x8",         kAsm,  1, kAll, &kMz2200Color1Char16x8Format, &kBlackAndWhite},
    {FMT_MZ2200_1_NX4,     "mz2200-1-nx4",    "MZ-2200 1 色 Nx4",          kAsm,  1, kAll, &kMz2200Color1Nx4Format, &kBlackAndWhite},
    {FMT_MZ2200_8,         "mz2200-8",        "MZ-2200 8 色",              kBinMztAsm, 3, kNot1,  &kMz2200Color8Format, &kMz2200DigitalColors, kMaskInAsm},
    {FMT_MZ2200_8_16X2,    "mz2200-8-16x2",   "MZ-2200 8 色 16x2",         kAsm,  1, kNot1, &kMz2200Color8Char16x2Format, &kMz2200DigitalColors},
    {FMT_MZ2200_8_16X4,    "mz2200-8-16x4",   "MZ-2200 8 色 16x4",         kAsm,  1, kNot1, &kMz2200Color8Char16x4Format, &kMz2200DigitalColors},
    {FMT_MZ2200_8_16X8,    "mz2200-8-16x8",   "MZ-2200 8 色 16x8",         kAsm,  1, kNot1, &kMz2200Color8Char16x8Format, &kMz2200DigitalColors},
    {FMT_MZ2200_8_NX4,     "mz2200-8-nx4",    "MZ-2200 8 色 Nx4",          kAsm,  1, kNot1, &kMz2200Color8Nx4Format, &kMz2200DigitalColors},
};
// clang-format on
static_assert(std::size(kFormats) == FMT_COUNT);

// Checked at compile time so that FindFormat(int) can index kFormats directly and stay in step
// with the FMT_ constants.
constexpr bool RowsMatchIndexes() {
    for (int i = 0; i < FMT_COUNT; ++i) {
        if (kFormats[i].index != i) return false;
    }
    return true;
}
static_assert(RowsMatchIndexes(), "format rows must stand in index order");

// Passing both ends to std::equal makes strings of different lengths compare unequal instead of
// reading past the shorter one. Each char is cast to unsigned char before std::tolower because a
// negative char value is undefined for it. Folding goes byte by byte, so only single-byte letters
// match across case.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

}  // namespace

// These upper-case names are what FindKindIndex matches a user's kind name against. A value
// outside the switch gives an empty view.
std::string_view KindText(FileKind kind) {
    switch (kind) {
        case BIN:
            return "BIN";
        case C:
            return "C";
        case MZT:
            return "MZT";
        case ASM:
            return "ASM";
        case BAS:
            return "BAS";
    }
    return "";
}

// Extensions include the leading dot, and an unlisted kind gives an empty view.
std::string_view KindExtension(FileKind kind) {
    switch (kind) {
        case BIN:
            return ".bin";
        case C:
            return ".c";
        case MZT:
            return ".mzt";
        case ASM:
            return ".asm";
        case BAS:
            return ".bas";
    }
    return "";
}

// Only 1, 8 and 24 or more have groups of their own, and every other count falls into
// DEPTH_4_AND_OTHERS. For example, 16 and 4 both map there, and 32 maps to DEPTH_24_AND_MORE.
DepthGroup DepthGroupOf(int bitCount) {
    if (bitCount == 1) return DEPTH_1;
    if (bitCount == 8) return DEPTH_8;
    if (bitCount >= 24) return DEPTH_24_AND_MORE;
    return DEPTH_4_AND_OTHERS;
}

std::span<const FormatInfo> AllFormats() {
    return kFormats;
}

// Negative or too-large indexes give nullptr. Valid ones rely on the row-order check above.
const FormatInfo* FindFormat(int index) {
    if (index < 0 || index >= FMT_COUNT) return nullptr;
    return &kFormats[index];
}

// A linear scan that returns the first row whose short name matches ignoring case, so "FC4" finds
// the fc4 row. No match gives nullptr.
const FormatInfo* FindFormat(std::string_view shortName) {
    for (const FormatInfo& format : kFormats) {
        if (EqualIgnoringCase(format.shortName, shortName)) return &format;
    }
    return nullptr;
}

// Returns the position among the format's live kinds, or -1. For mz2200-8 (BIN, MZT, ASM), "mzt"
// gives 1.
int FindKindIndex(const FormatInfo& format, std::string_view name) {
    for (int i = 0; i < format.kindCount; ++i) {
        if (EqualIgnoringCase(KindText(format.kinds[i]), name)) return i;
    }
    return -1;
}

// Any index outside 0 to kindCount-1, including the -1 from FindKindIndex, falls back to the
// format's first kind.
FileKind KindAt(const FormatInfo& format, int kindIndex) {
    return (kindIndex >= 0 && kindIndex < format.kindCount) ? format.kinds[kindIndex]
                                                            : format.kinds[0];
}

// Returns false only for the MZ-2200 eight-colour row with BIN or MZT; every other format and kind
// writes the main file.
bool WritesMainFile(const FormatInfo& format, FileKind kind) {
    // The MZ-2200 eight-colour plane files stand in for the output path.
    return !(format.index == FMT_MZ2200_8 && (kind == BIN || kind == MZT));
}

// The kind index is resolved through KindAt first, so an invalid index asks the description for
// the first kind's files.
std::vector<std::string> ConvertedFiles(const FormatInfo& format, int kindIndex,
                                        std::string_view outPath) {
    return format.description->Files(KindAt(format, kindIndex), outPath);
}

// A valid kind index gives that kind's extension. Otherwise an extension is implied only when
// every kind is the same ASM or BAS, as in the kAsm and kBas rows. So mz2200-1 with -1 gives
// ".asm", and fc4 with -1 gives an empty view.
std::string_view ExtensionFor(const FormatInfo& format, int kindIndex) {
    if (kindIndex >= 0 && kindIndex < format.kindCount) {
        return KindExtension(format.kinds[kindIndex]);
    }
    const FileKind first = format.kinds[0];
    const bool fixed =
        (first == ASM || first == BAS) && std::all_of(format.Kinds().begin(), format.Kinds().end(),
                                                      [first](FileKind k) { return k == first; });
    return fixed ? KindExtension(first) : std::string_view();
}

std::string OfferedDepthsText(const FormatInfo& format) {
    std::vector<int> depths;
    if (format.offeredFor & DEPTH_1) depths.push_back(1);
    // Files of 16 bits are widened to 24 when they load, so only built blocks have 16.
    if (format.offeredFor & DEPTH_4_AND_OTHERS) depths.push_back(4);
    if (format.offeredFor & DEPTH_8) depths.push_back(8);
    if (format.offeredFor & DEPTH_24_AND_MORE) depths.insert(depths.end(), {24, 32});
    // Keeps the list ascending whatever order the groups were added in.
    std::sort(depths.begin(), depths.end());
    std::string text;
    for (size_t i = 0; i < depths.size(); ++i) {
        // The last pair is joined by " or " and earlier ones by ", ". A single depth gives just
        // its number, and no groups give an empty string.
        if (i > 0) text += (i + 1 == depths.size()) ? " or " : ", ";
        text += std::to_string(depths[i]);
    }
    return text;
}

}  // namespace pixmill

namespace pixmill {

// A format without a tile map accepts only default options: mode All, no map path, base and bank
// 0, and a negative maxTiles. A format with a map is checked in turn for mirror support when Flips
// is asked, for a palette bank from 0 to LargestPaletteBank(), and for a tile base below
// characterLimit. The first failure is returned.
Status CheckTileOptions(const FormatInfo& format, const TileOptions& options) {
    const std::string name(format.shortName);
    const TileMapFacts* map = format.description->TileMap();
    if (map == nullptr) {
        const bool asked = options.mode != TileMode::All || !options.mapPath.empty() ||
                           options.tileBase != 0 || options.paletteBank != 0 ||
                           options.maxTiles >= 0;
        if (!asked) return Status::Ok();
        return Status::Error("format " + name +
                             " is not made of 8 x 8 characters: it has no repeated characters "
                             "to leave out and no map");
    }
    if (options.mode == TileMode::Flips && !map->CanMirror()) {
        return Status::Error("format " + name +
                             " cannot leave out mirrored characters: its map has no mirror "
                             "bits (its backgrounds cannot mirror)");
    }
    // A map with no palette bits gets its own message, because a bank range would mean nothing
    // there.
    if (options.paletteBank < 0 || options.paletteBank > map->LargestPaletteBank()) {
        if (map->paletteBits == 0) {
            return Status::Error("format " + name + " has no palette bank in its map");
        }
        return Status::Error("palette bank " + std::to_string(options.paletteBank) +
                             " does not fit the " + name + " map, which holds banks 0 to " +
                             std::to_string(map->LargestPaletteBank()));
    }
    // With a characterLimit of 512, for example, bases 0 to 511 pass and the message names that
    // range.
    if (options.tileBase < 0 || options.tileBase >= map->characterLimit) {
        return Status::Error("tile base " + std::to_string(options.tileBase) + " is outside the " +
                             name + " map, which addresses characters 0 to " +
                             std::to_string(map->characterLimit - 1));
    }
    return Status::Ok();
}

}  // namespace pixmill
