/*
 * Reads a character format's tile map and turns it into cells, then draws characters from those
 * cells. ReadTileMap reads either a binary map or a C map into raw entries, low byte first.
 * GB-style formats join a second attribute file or array into each entry as its high byte. The
 * entry count is checked against the picture width, and each entry is unpacked into a cell with
 * the job's tile base. PlaceMappedCharacters runs after the caller has sized a picture from the
 * resulting layout. It copies each cell's 64 pixel codes into place, mirrored as the cell says.
 */
#include "formats/console/MapDecode.h"

#include <string>

#include "base/Names.h"
#include "base/TextScanner.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/console/ConsoleDecode.h"

namespace pixmill {

namespace {

// The edge of one character and one map cell, in pixels.
constexpr int kSize = 8;

// What the map file (and the attribute file) held, before it becomes cells.
struct MapValues {
    std::vector<uint32_t> entries;
    std::optional<int> width;  // stated by a C map
    std::optional<int> height;
};

// Every map error begins with the map's path, so it cannot be mistaken for an error in the
// character data.
Status MapError(const CDecodeJob& job, const std::string& message) {
    return Status::Error(job.Tiles().mapPath + ": " + message);
}

// Entries of `bytes` bytes each, low byte first.
std::vector<uint32_t> Entries(std::span<const uint8_t> data, int bytes) {
    // For example, with bytes=2 the pair 0x34 0x12 gives 0x12 first, then (0x12 << 8) | 0x34 =
    // 0x1234. Trailing bytes would be dropped, but ReadBinaryMap rejects them first.
    std::vector<uint32_t> entries(data.size() / static_cast<size_t>(bytes));
    for (size_t i = 0; i < entries.size(); ++i) {
        for (int b = bytes - 1; b >= 0; --b) {
            entries[i] =
                entries[i] << 8 | data[i * static_cast<size_t>(bytes) + static_cast<size_t>(b)];
        }
    }
    return entries;
}

// GB: the attribute bytes become each entry's high byte.
Status JoinAttributes(const CDecodeJob& job, std::span<const uint32_t> attributes,
                      std::vector<uint32_t>& entries) {
    // Every map entry needs exactly one attribute byte.
    if (attributes.size() != entries.size()) {
        return MapError(job, "the map holds " + std::to_string(entries.size()) +
                                 " entries but its attributes " +
                                 std::to_string(attributes.size()));
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        // For example, entry 0x05 with attribute 0x20 becomes 0x2005, which puts the attribute's
        // bit 5 at bit 13, the GB left-right mirror bit.
        entries[i] |= attributes[i] << 8;
    }
    return Status::Ok();
}

Status ReadBinaryMap(CDecodeJob& job, const TileMapFacts& facts, MapValues& values) {
    // The first file is the map itself. A second file is present only when the facts have an
    // attribute file.
    const std::vector<std::string> files = facts.Files(/*binary=*/true, job.Tiles().mapPath);
    std::vector<uint8_t> bytes;
    if (Status status = job.ReadFile(files.front(), bytes); !status) return status;
    if (bytes.size() % static_cast<size_t>(facts.entryBytes) != 0) {
        return MapError(job, "the map is not a whole number of " +
                                 std::to_string(facts.entryBytes) + "-byte entries");
    }
    values.entries = Entries(bytes, facts.entryBytes);
    if (files.size() == 1) return Status::Ok();
    std::vector<uint8_t> attributes;
    if (Status status = job.ReadFile(files[1], attributes); !status) return status;
    return JoinAttributes(job, Entries(attributes, 1), values.entries);
}

// One array of the C map: as many values as it declares.
Status ReadMapArray(const CDecodeJob& job, CTextScanner& scanner, int bytes,
                    std::vector<uint32_t>& values) {
    CArrayText array;
    // The largest value one entry can hold: 255 for 1 byte, 65535 for 2.
    const int64_t largest = (int64_t{1} << (8 * bytes)) - 1;
    if (Status status = ReadCArray(scanner, array, largest); !status) return status;
    if (array.declaredSize != static_cast<int64_t>(array.values.size())) {
        return MapError(job, "line " + std::to_string(array.line) + ": array " + array.name +
                                 " declares " + std::to_string(array.declaredSize) +
                                 " values but holds " + std::to_string(array.values.size()));
    }
    values.assign(array.values.begin(), array.values.end());
    return Status::Ok();
}

Status ReadTextMap(CDecodeJob& job, const TileMapFacts& facts, MapValues& values) {
    std::vector<uint8_t> bytes;
    const std::string& path = job.Tiles().mapPath;
    if (Status status = job.ReadFile(path, bytes); !status) return status;
    // The scanner reads straight from `bytes`, which stays alive until the function returns.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    CTextScanner scanner(text, path);
    int64_t width = 0;
    int64_t height = 0;
    // The header's title must match the facts' title, and it supplies the stated width and height.
    if (Status status = ReadTextHeader(scanner, {"// ", false}, facts.title, width, height);
        !status) {
        return status;
    }
    values.width = static_cast<int>(width);
    values.height = static_cast<int>(height);
    // With an attribute file, the first array holds only the number bytes, and a second byte array
    // supplies the attributes.
    const int entryBytes = facts.attributeFile ? 1 : facts.entryBytes;
    if (Status status = ReadMapArray(job, scanner, entryBytes, values.entries); !status) {
        return status;
    }
    if (facts.attributeFile) {
        std::vector<uint32_t> attributes;
        if (Status status = ReadMapArray(job, scanner, 1, attributes); !status) return status;
        if (Status status = JoinAttributes(job, attributes, values.entries); !status) {
            return status;
        }
    }
    // Only whitespace may follow the last array.
    scanner.SkipSpace();
    if (!scanner.AtEnd()) return scanner.Expected("the end of the file");
    return Status::Ok();
}

Status ToCells(const CDecodeJob& job, const TileMapFacts& facts, std::span<const uint32_t> entries,
               std::vector<MapCell>& cells) {
    cells.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // UnpackMapEntry gives no cell when the entry's character falls below the tile base, and
        // the entry's position is reported.
        const std::optional<MapCell> cell = UnpackMapEntry(facts, entries[i], job.Tiles().tileBase);
        if (!cell) {
            return MapError(job, "entry " + std::to_string(i) +
                                     " names a character below tile base " +
                                     std::to_string(job.Tiles().tileBase));
        }
        cells.push_back(*cell);
    }
    return Status::Ok();
}

}  // namespace

Status ReadTileMap(CDecodeJob& job, const TileMapFacts& facts, int width, MapLayout& layout) {
    MapValues values;
    const Status read = job.Kind() == FileKind::C ? ReadTextMap(job, facts, values)
                                                  : ReadBinaryMap(job, facts, values);
    if (!read) return read;
    // Only a C map states a width, so binary maps skip this check.
    if (values.width && *values.width != width) {
        return MapError(job, "the map states a width of " + std::to_string(*values.width) +
                                 " pixels, the characters " + std::to_string(width));
    }
    const size_t across = static_cast<size_t>(width / kSize);
    // Without this check, a width under 8 would make `across` zero and the division below invalid.
    if (across == 0) return MapError(job, "a map needs a width of at least 8 pixels");
    const size_t count = values.entries.size();
    // For example, a width of 64 gives 8 cells across, and 24 entries then make 3 rows, a height
    // of 24.
    if (count == 0 || count % across != 0) {
        return MapError(job, "its " + std::to_string(count) +
                                 " entries do not fill whole rows of " + std::to_string(across));
    }
    const int down = static_cast<int>(count / across);
    // The stated height is divided by 8 with truncation, so a C map stating 20 pixels over 2 rows
    // of cells passes, and the layout keeps 20 as its height.
    if (values.height && *values.height / kSize != down) {
        return MapError(job, "the map states a height of " + std::to_string(*values.height) +
                                 " pixels but holds " + std::to_string(down) + " rows of cells");
    }
    layout.width = width;
    layout.height = values.height.value_or(down * kSize);
    return ToCells(job, facts, values.entries, layout.cells);
}

Status PlaceMappedCharacters(const CDecodeJob& job, const MapLayout& layout,
                             std::span<const uint8_t> codes, BmpImage& picture) {
    // The number of whole characters the data holds; a cell may name only characters below this.
    const size_t characters = codes.size() / (kSize * kSize);
    const size_t across = static_cast<size_t>(layout.width / kSize);
    for (size_t i = 0; i < layout.cells.size(); ++i) {
        const MapCell& cell = layout.cells[i];
        const int left = kSize * static_cast<int>(i % across);
        const int top = kSize * static_cast<int>(i / across);
        // The character number is checked before its codes are addressed, so a number beyond the
        // data stops decoding with the cell's position.
        if (cell.character >= characters) {
            return MapError(job, "the cell at column " + std::to_string(i % across) + ", row " +
                                     std::to_string(i / across) + " names character " +
                                     std::to_string(cell.character) + ", but the data holds " +
                                     std::to_string(characters));
        }
        const uint8_t* character = codes.data() + size_t{cell.character} * kSize * kSize;
        for (int y = 0; y < kSize; ++y) {
            // A mirrored cell reads its source rows bottom up: with flipY, y=0 takes row 7. flipX
            // reverses columns the same way.
            const int fromY = cell.flipY ? kSize - 1 - y : y;
            for (int x = 0; x < kSize; ++x) {
                const int fromX = cell.flipX ? kSize - 1 - x : x;
                SetIndex(picture, left + x, top + y, character[fromY * kSize + fromX]);
            }
        }
    }
    return Status::Ok();
}

}  // namespace pixmill
