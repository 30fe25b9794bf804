// The command line's options for the character formats' repeats and map: convert takes
// --tiles, --map, --tile-base, --palette-bank and --max-tiles (--verbose, shared with the
// other extras, tells the summary), decode takes --map and --tile-base.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

#include "base/FormatTable.h"
#include "base/Status.h"
#include "base/TileMap.h"

namespace pixmill {

struct TileArguments {
    std::string tiles = "all";
    std::string map;
    int tileBase = 0;
    int paletteBank = 0;
    int64_t maxTiles = -1;
    // Which of them the command line gave.
    CLI::Option* tilesOption = nullptr;
    CLI::Option* mapOption = nullptr;
    CLI::Option* tileBaseOption = nullptr;
    CLI::Option* paletteBankOption = nullptr;
    CLI::Option* maxTilesOption = nullptr;
};

void AddConvertTileOptions(CLI::App& command, TileArguments& arguments);
void AddDecodeTileOptions(CLI::App& command, TileArguments& arguments);

// The options as the conversion takes them; an error (a usage error) when they do not fit
// the format or each other.
Status ResolveTileOptions(const FormatInfo& format, const TileArguments& arguments,
                          TileOptions& options);
// Whether the command line gave --tiles: the diagnostic picture then frames where each
// character first appears.
bool TilesGiven(const TileArguments& arguments);
// The same for decode, which reads a map only.
Status ResolveDecodeTileOptions(const FormatInfo& format, const TileArguments& arguments,
                                TileOptions& options);

}  // namespace pixmill
