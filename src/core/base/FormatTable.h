// The 30 output formats: index, short name, list text, file kinds with their extensions,
// the picture depths they are offered for, and the description of what the format writes,
// reads back and loses. The conversion dialog, the command-line tool and the tests all read
// these rows; no format fact lives elsewhere.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/ColorModel.h"
#include "base/Status.h"
#include "base/TileMap.h"

namespace pixmill {

class CConversionJob;
class CDecodeJob;
class CLossReport;
struct CLossInput;

enum ConvertFormat : int {
    FMT_FC_4 = 0,
    FMT_GB_4,
    FMT_WS_4,
    FMT_WS_16_PLANE,
    FMT_WS_16_PACKED,
    FMT_GBA_16,
    FMT_GBA_256,
    FMT_GBA_32768,
    FMT_PS2_16,
    FMT_PS2_256,
    FMT_PS2_32768,
    FMT_PS2_FULL,
    FMT_PICROSS,
    FMT_MZ2500_16,
    FMT_MZ2500_256,
    FMT_TINYSCREEN_256,
    FMT_TINYSCREEN_65536,
    FMT_PYBADGE_65536,
    FMT_MZ2200_1_BASIC,
    FMT_MZ2200_8_BASIC,
    FMT_MZ2200_1,
    FMT_MZ2200_1_16X2,
    FMT_MZ2200_1_16X4,
    FMT_MZ2200_1_16X8,
    FMT_MZ2200_1_NX4,
    FMT_MZ2200_8,
    FMT_MZ2200_8_16X2,
    FMT_MZ2200_8_16X4,
    FMT_MZ2200_8_16X8,
    FMT_MZ2200_8_NX4,
    FMT_COUNT
};

enum class FileKind { BIN, C, MZT, ASM, BAS };

// A file kind's bit in a set of kinds.
constexpr unsigned KindBit(FileKind kind) {
    return 1u << static_cast<unsigned>(kind);
}

// "BIN", "C", "MZT", "ASM", "BAS" as the kind list shows them.
std::string_view KindText(FileKind kind);
// ".bin", ".c", ".mzt", ".asm", ".bas".
std::string_view KindExtension(FileKind kind);

// The groups of picture depths that the conversion dialog tells apart. Pictures of 4 bits
// and of any depth not named here (16 bits) share one group.
enum DepthGroup : unsigned {
    DEPTH_1 = 1u << 0,
    DEPTH_4_AND_OTHERS = 1u << 1,
    DEPTH_8 = 1u << 2,
    DEPTH_24_AND_MORE = 1u << 3,
    DEPTH_ALL = DEPTH_1 | DEPTH_4_AND_OTHERS | DEPTH_8 | DEPTH_24_AND_MORE,
};
DepthGroup DepthGroupOf(int bitCount);

// What a format does, described once: its family's code converts, reads back and checks
// the loss from the format's constant facts. A family's facts (what it encodes with, what
// it decodes with, its loss rule) are one struct; FamilyFormat below turns a value of it
// into a description, so that adding a format means one constant and one table row.
class FormatDescription {
  public:
    // Runs on the conversion worker, inside the frame its job gives it.
    virtual void Convert(CConversionJob& job) const = 0;
    // Reads back what Convert wrote and gives the picture it describes.
    virtual Status Decode(CDecodeJob& job) const = 0;
    // Says what Convert would drop of a picture (cut columns, index bits, colours forced to
    // the target's nearest).
    virtual void CheckLoss(const CLossInput& input, CLossReport& report) const = 0;
    // The files Convert writes for the output path `outPath` in `kind`, which Decode reads
    // back from it: side files first, then the main file. Most formats write the main file
    // alone.
    virtual std::vector<std::string> Files(FileKind kind, std::string_view outPath) const {
        (void)kind;
        return {std::string(outPath)};
    }
    // The map of a character format: what its hardware's map entry holds. Null for every
    // format that is not made of 8 x 8 characters.
    virtual const TileMapFacts* TileMap() const { return nullptr; }

  protected:
    constexpr FormatDescription() = default;
    constexpr ~FormatDescription() = default;
};

// The description of a format of the family whose facts are `Facts`: the family provides
// WriteFormat, ReadFormat, CheckFormatLoss and FormatFiles for them.
template <typename Facts>
class FamilyFormat final : public FormatDescription {
  public:
    constexpr explicit FamilyFormat(const Facts& facts) : m_facts(facts) {}

    void Convert(CConversionJob& job) const override { WriteFormat(job, m_facts); }
    Status Decode(CDecodeJob& job) const override { return ReadFormat(job, m_facts); }
    void CheckLoss(const CLossInput& input, CLossReport& report) const override {
        CheckFormatLoss(input, m_facts, report);
    }
    std::vector<std::string> Files(FileKind kind, std::string_view outPath) const override {
        return FormatFiles(m_facts, kind, outPath);
    }
    // A family whose facts hold a map is made of characters.
    const TileMapFacts* TileMap() const override {
        if constexpr (requires { m_facts.map; }) {
            return &m_facts.map;
        } else {
            return nullptr;
        }
    }

  private:
    Facts m_facts;
};

struct FormatInfo {
    ConvertFormat index;
    std::string_view shortName;  // "fc4" on the command line
    std::string_view listText;   // "FC 4 色" in the format list
    std::array<FileKind, 3> kinds;
    int kindCount;
    unsigned offeredFor;                   // DepthGroup bits
    const FormatDescription* description;  // what the format writes, reads and checks
    const ColorModel* colorModel;          // the colours it stores (what fitting aims at)
    unsigned maskKinds = 0;                // KindBit of each kind that stores the mask

    // Whether the kind stores the transparency of a mask given with the picture.
    bool StoresMask(FileKind kind) const { return (maskKinds & KindBit(kind)) != 0; }

    std::span<const FileKind> Kinds() const {
        return {kinds.data(), static_cast<size_t>(kindCount)};
    }
    bool IsOfferedFor(int bitCount) const { return (offeredFor & DepthGroupOf(bitCount)) != 0; }
};

std::span<const FormatInfo> AllFormats();
// Null when the index is outside 0..29 or the name is unknown. Names match in any case.
const FormatInfo* FindFormat(int index);
const FormatInfo* FindFormat(std::string_view shortName);
// Position of the kind named `name` ("bin", "C", ...; any case) in the format's kind list,
// or -1 when the format has no such kind.
int FindKindIndex(const FormatInfo& format, std::string_view name);

// The kind at `kindIndex` of the format's kinds; its first kind for an index outside them.
FileKind KindAt(const FormatInfo& format, int kindIndex);

// Whether the converter writes the output path itself, or only files it derives from it
// (the MZ-2200 eight-colour plane files), which the decoder then reads instead.
bool WritesMainFile(const FormatInfo& format, FileKind kind);

// The files a conversion to `outPath` writes (and a decode of `outPath` reads): side files
// first, then the main file, or the files that stand in for it.
std::vector<std::string> ConvertedFiles(const FormatInfo& format, int kindIndex,
                                        std::string_view outPath);

// The extension the conversion dialog puts on the path for a format and kind index.
// A kind index outside the format's kinds gets none, except where every kind of the
// format has the same extension (the BASIC and assembler formats).
std::string_view ExtensionFor(const FormatInfo& format, int kindIndex);

// Whether the options fit the format: only character formats take a map or anything but
// every cell, flips only where the map can mirror, a palette bank within the entry's field
// and a base below the map's limit. The error says what does not fit, naming the format.
Status CheckTileOptions(const FormatInfo& format, const TileOptions& options);

// "4- and 16-bit" style text naming the depths a format is offered for.
std::string OfferedDepthsText(const FormatInfo& format);

}  // namespace pixmill
