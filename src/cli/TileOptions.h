// The command line's options for the character formats' repeats and map: convert takes
// --tiles, --map, --tile-base, --palette-bank and --max-tiles (--verbose, shared with the
// other extras, tells the summary), decode takes --map and --tile-base.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <optional>
#include <string>

#include "base/FormatTable.h"
#include "base/Status.h"
#include "base/TileMap.h"

namespace pixmill {

// Each value is set only when the command line or the manifest gave it.
struct TileArguments {
    std::optional<std::string> tiles;
    std::optional<std::string> map;
    std::optional<int> tileBase;
    std::optional<int> paletteBank;
    std::optional<int64_t> maxTiles;
};

void AddConvertTileOptions(CLI::App& command, TileArguments& arguments);
void AddDecodeTileOptions(CLI::App& command, TileArguments& arguments);

// The options as the conversion takes them; an error (a usage error) when they do not fit
// the format or each other.
Status ResolveTileOptions(const FormatInfo& format, const TileArguments& arguments,
                          TileOptions& options);
// The same for decode, which reads a map only.
Status ResolveDecodeTileOptions(const FormatInfo& format, const TileArguments& arguments,
                                TileOptions& options);

}  // namespace pixmill
