/*
 * Decides which characters a character format writes, checks that they fit, hands them out and
 * ends with the map. The constructor rejects bad tile options, then counts either every cell or,
 * for the other tile modes, the cells collected by a row-major walk into a CTileSet. It then
 * checks the user's and the map's limits before any output exists. ForEach hands the characters to
 * the format in order. Finish writes the map (packed entries, as binary or C arrays) and gives the
 * summary to the job.
 */
#include "convert/CharacterRun.h"

#include <string>
#include <vector>

#include "base/CSourceText.h"
#include "base/Names.h"
#include "base/ValueList.h"
#include "convert/ConversionJob.h"
#include "convert/DataOutput.h"

namespace pixmill {

namespace {

constexpr int kValuesPerLine = 8;

std::vector<uint32_t> PackEntries(const TileMapFacts& facts, std::span<const MapCell> cells,
                                  const TileOptions& options) {
    std::vector<uint32_t> entries;
    entries.reserve(cells.size());
    for (const MapCell& cell : cells) {
        entries.push_back(PackMapEntry(facts, cell, options.tileBase, options.paletteBank));
    }
    return entries;
}

// The low byte of each entry, or the high byte.
std::vector<uint32_t> EntryBytes(std::span<const uint32_t> entries, int shift) {
    std::vector<uint32_t> bytes;
    bytes.reserve(entries.size());
    for (const uint32_t entry : entries) {
        // ">>" binds tighter than "&": entry 0x1234 gives 0x34 for shift 0 and 0x12 for shift 8.
        bytes.push_back(entry >> shift & 0xFF);
    }
    return bytes;
}

void WriteBinaryValues(CRawFile& file, std::span<const uint32_t> values, int bytes) {
    CDataOutput(file, bytes).Put(values);
}

// One C array of the map file, with an empty line before it.
void WriteCArray(CRawFile& file, const TileMapFacts& facts, const std::string& name,
                 std::span<const uint32_t> values, int digits) {
    std::string text = "\n";
    AppendCArrayOpening(text, facts.cType, name, CArraySize(static_cast<long long>(values.size())),
                        facts.braceOnSameLine);
    file.WriteText(text);
    // perBlock is left at 0, so the array has no empty lines inside it.
    CValueListWriter list(file, {.digits = digits, .perLine = kValuesPerLine});
    list.Values(values);
    list.Finish();
}

// The map as the kind asks: entries in binary (GB: the low bytes, and the high bytes in
// the attribute file beside it), or a C file with the header lines of the characters'
// file and the map array (GB: and the attribute array).
void WriteMap(CConversionJob& job, const TileMapFacts& facts, std::span<const uint32_t> entries) {
    // The first path is the map; a second one, when given, receives the high bytes.
    const std::vector<std::string> files =
        facts.Files(job.Kind() != FileKind::C, job.Tiles().mapPath);
    // A cancelled run drops the map instead of leaving it in place.
    CRawFile& file = job.CreateDerivedOutput(files.front(), /*keepOnCancel=*/false);
    if (job.Kind() != FileKind::C) {
        if (files.size() == 1) {
            WriteBinaryValues(file, entries, facts.entryBytes);
            return;
        }
        WriteBinaryValues(file, EntryBytes(entries, 0), 1);
        CRawFile& attributes = job.CreateDerivedOutput(files[1], /*keepOnCancel=*/false);
        WriteBinaryValues(attributes, EntryBytes(entries, 8), 1);
        return;
    }
    std::string text;
    AppendCHeaderLines(text, "// ", facts.title, job.CommentName(), job.Width(), job.Height());
    file.WriteText(text);
    const std::string& name = job.Name();
    if (!facts.attributeFile) {
        // Two hex digits per byte, so 2-byte entries print as 0x%04X.
        WriteCArray(file, facts, CIdentifier(name + "_map"), entries, 2 * facts.entryBytes);
        return;
    }
    WriteCArray(file, facts, CIdentifier(name + "_map"), EntryBytes(entries, 0), 2);
    WriteCArray(file, facts, CIdentifier(name + "_atr"), EntryBytes(entries, 8), 2);
}

}  // namespace

CCharacterRun::CCharacterRun(CConversionJob& job, const CharacterMapping& mapping)
    : m_job(job),
      m_mapping(mapping),
      m_grid{kTileSize, kTileSize, job.Width() / kTileSize, job.Height() / kTileSize} {
    const TileOptions& options = job.Tiles();
    // A refusal leaves m_nCount at 0 and sets m_bRefused, so ForEach and Finish then do nothing.
    if (Status fits = CheckTileOptions(job.Format(), options); !fits) {
        Refuse(fits.message);
        return;
    }
    m_nCount = static_cast<int64_t>(m_grid.across) * m_grid.down;
    if (options.mode != TileMode::All) {
        // This walk already counts a unit per row of cells, so the total set below covers it plus
        // the rows of characters written later.
        m_set.emplace(options.mode, mapping.codeBits);
        CCellWalker(job, m_grid, PixelForm::Indexes)
            .Walk(CellOrder::RowMajor, [this](const CCell& cell) { m_set->Add(cell); });
        m_nCount = static_cast<int64_t>(m_set->Count());
    }
    // Limits are checked against the final count, before anything is written.
    if (!CheckLimits()) return;
    // The characters are written in rows of as many as the picture has across.
    const int64_t across = m_grid.across;
    if (m_set)
        job.SetTotalUnits(static_cast<uint64_t>(m_grid.down + (m_nCount + across - 1) / across));
}

bool CCharacterRun::Refuse(const std::string& why) {
    m_bRefused = true;
    m_job.Fail(why);
    return false;
}

bool CCharacterRun::CheckLimits() {
    const TileOptions& options = m_job.Tiles();
    const std::string needs =
        m_job.PictureName() + ": the picture needs " + std::to_string(m_nCount) + " characters";
    // A negative maxTiles means no limit.
    if (options.maxTiles >= 0 && m_nCount > options.maxTiles) {
        return Refuse(needs + ", more than the " + std::to_string(options.maxTiles) + " allowed");
    }
    // For example, a limit of 256 from tile base 16 leaves room for 240 characters.
    const int64_t room = m_mapping.map.characterLimit - options.tileBase;
    // The map's range matters only when a map is written.
    if (!options.mapPath.empty() && m_nCount > room) {
        return Refuse(needs + ", but the " + std::string(m_job.Format().shortName) +
                      " map addresses at most " + std::to_string(room) +
                      (options.tileBase > 0 ? " from tile base " + std::to_string(options.tileBase)
                                            : std::string()));
    }
    return true;
}

void CCharacterRun::ForEach(const std::function<void(const CCell&, int64_t)>& put) {
    if (m_bRefused) return;
    int64_t number = 0;
    // Every cell is its own character, numbered in row-major cell order.
    if (!m_set) {
        CCellWalker(m_job, m_grid, PixelForm::Indexes)
            .Walk(CellOrder::RowMajor, [&](const CCell& cell) { put(cell, number++); });
        return;
    }
    for (; number < m_nCount; ++number) {
        put(m_set->Character(static_cast<size_t>(number)), number);
        // Continue runs after every `across` characters and after the last one: with 10 across and
        // 23 characters, after 10, 20 and 23. That matches the 3 character rows counted in the
        // constructor.
        const bool rowDone = (number + 1) % m_grid.across == 0 || number + 1 == m_nCount;
        if (rowDone && !m_job.Continue()) return;
    }
}

void CCharacterRun::Finish() {
    // No map or summary follows a refusal or any failure.
    if (m_bRefused || m_job.Failed()) return;
    TileSummary summary;
    std::vector<MapCell> identity;
    if (m_set) {
        summary = m_set->Summary();
    } else {
        // Each cell appears once, so the first appearance of character n is cell n in row-major
        // order.
        summary.characterFormat = true;
        summary.cells = summary.characters = static_cast<uint64_t>(m_nCount);
        summary.firstAppearance.reserve(static_cast<size_t>(m_nCount));
        for (int row = 0; row < m_grid.down; ++row) {
            for (int column = 0; column < m_grid.across; ++column) {
                summary.firstAppearance.push_back({column, row});
            }
        }
    }
    const TileOptions& options = m_job.Tiles();
    if (!options.mapPath.empty()) {
        if (!m_set) {
            // Identity map: cell n places character n, with no flips or other MapCell fields set.
            identity.resize(static_cast<size_t>(m_nCount));
            for (size_t n = 0; n < identity.size(); ++n) {
                identity[n].character = static_cast<uint32_t>(n);
            }
        }
        const std::span<const MapCell> cells =
            m_set ? std::span<const MapCell>(m_set->Map()) : std::span<const MapCell>(identity);
        // Entries are packed with the tile base and palette bank from the options.
        WriteMap(m_job, m_mapping.map, PackEntries(m_mapping.map, cells, options));
    }
    m_job.SetTileSummary(std::move(summary));
}

}  // namespace pixmill
