// The map of a character format read back (binary, with GB's attribute file beside it, or
// C), and the characters placed as its cells say: character, left-right and top-bottom
// mirror. Convert's --map and decode's --map name the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "base/Status.h"
#include "base/TileMap.h"

namespace pixmill {

class BmpImage;
class CDecodeJob;

struct MapLayout {
    std::vector<MapCell> cells;  // in reading order
    int width = 0;               // the picture's, in pixels
    int height = 0;
};

// Reads the job's map. `width` is the picture's width as the characters' data or --width
// gives it; a C map states it too, and the two must agree. The height comes from the cell
// count (or the C map's stated height, which must match it).
Status ReadTileMap(CDecodeJob& job, const TileMapFacts& facts, int width, MapLayout& layout);

// Puts the characters (64 pixel codes each, in stored order) where the map's cells say.
// A cell naming a character the data does not hold is an error naming the cell.
Status PlaceMappedCharacters(const CDecodeJob& job, const MapLayout& layout,
                             std::span<const uint8_t> codes, BmpImage& picture);

}  // namespace pixmill
