#include "TileOptions.h"

#include <vector>

namespace pixmill {

namespace {

bool Given(const CLI::Option* option) {
    return option != nullptr && option->count() > 0;
}

// The options a format without characters refuses, as the command line names them.
std::string GivenTileOptions(const TileArguments& arguments) {
    const std::pair<const CLI::Option*, const char*> options[] = {
        {arguments.tilesOption, "--tiles"},        {arguments.mapOption, "--map"},
        {arguments.tileBaseOption, "--tile-base"}, {arguments.paletteBankOption, "--palette-bank"},
        {arguments.maxTilesOption, "--max-tiles"},
    };
    std::string given;
    for (const auto& [option, name] : options) {
        if (!Given(option)) continue;
        if (!given.empty()) given += ", ";
        given += name;
    }
    return given;
}

Status RefuseForFormat(const FormatInfo& format, const TileArguments& arguments) {
    return Status::Error(GivenTileOptions(arguments) + ": format " + std::string(format.shortName) +
                         " is not made of 8 x 8 characters; these options are for fc4, gb4, "
                         "ws4, ws16-plane, ws16-packed, gba16 and gba256");
}

// --tile-base and --palette-bank say what goes into the map.
Status RequireMap(const TileArguments& arguments) {
    if (!arguments.map.empty()) return Status::Ok();
    for (const auto& [option, name] : {std::pair{arguments.tileBaseOption, "--tile-base"},
                                       std::pair{arguments.paletteBankOption, "--palette-bank"}}) {
        if (Given(option)) return Status::Error(std::string(name) + " needs --map MAPFILE");
    }
    return Status::Ok();
}

}  // namespace

void AddConvertTileOptions(CLI::App& command, TileArguments& arguments) {
    arguments.tilesOption =
        command
            .add_option("--tiles", arguments.tiles,
                        "Characters: all (every cell), unique (repeats left out) or flips "
                        "(mirrored repeats too); character formats only")
            ->check(CLI::IsMember({"all", "unique", "flips"}));
    arguments.mapOption = command.add_option(
        "--map", arguments.map, "Map file placing the characters (needed for unique and flips)");
    arguments.tileBaseOption = command.add_option(
        "--tile-base", arguments.tileBase, "Number added to every character number in the map");
    arguments.paletteBankOption = command.add_option("--palette-bank", arguments.paletteBank,
                                                     "Palette bank written into every map entry");
    arguments.maxTilesOption = command.add_option("--max-tiles", arguments.maxTiles,
                                                  "Refuse a picture that needs more characters");
}

void AddDecodeTileOptions(CLI::App& command, TileArguments& arguments) {
    arguments.mapOption = command.add_option(
        "--map", arguments.map, "Map file that places the characters (convert's --map)");
    arguments.tileBaseOption = command.add_option("--tile-base", arguments.tileBase,
                                                  "The --tile-base the map was written with");
}

Status ResolveTileOptions(const FormatInfo& format, const TileArguments& arguments,
                          TileOptions& options) {
    if (format.description->TileMap() == nullptr) {
        return GivenTileOptions(arguments).empty() ? Status::Ok()
                                                   : RefuseForFormat(format, arguments);
    }
    options.mode = TileModeFromName(arguments.tiles).value_or(TileMode::All);
    if (Given(arguments.mapOption) && arguments.map.empty()) {
        return Status::Error("the map path (--map) must not be empty");
    }
    if (options.mode != TileMode::All && arguments.map.empty()) {
        return Status::Error("--tiles " + arguments.tiles +
                             " needs --map MAPFILE: the characters mean nothing without it");
    }
    if (Status status = RequireMap(arguments); !status) return status;
    if (Given(arguments.maxTilesOption) && arguments.maxTiles < 1) {
        return Status::Error("--max-tiles must be at least 1");
    }
    options.mapPath = arguments.map;
    options.tileBase = arguments.tileBase;
    options.paletteBank = arguments.paletteBank;
    options.maxTiles = Given(arguments.maxTilesOption) ? arguments.maxTiles : -1;
    return CheckTileOptions(format, options);
}

bool TilesGiven(const TileArguments& arguments) {
    return Given(arguments.tilesOption);
}

Status ResolveDecodeTileOptions(const FormatInfo& format, const TileArguments& arguments,
                                TileOptions& options) {
    if (format.description->TileMap() == nullptr) {
        return GivenTileOptions(arguments).empty() ? Status::Ok()
                                                   : RefuseForFormat(format, arguments);
    }
    if (Given(arguments.mapOption) && arguments.map.empty()) {
        return Status::Error("the map path (--map) must not be empty");
    }
    if (Status status = RequireMap(arguments); !status) return status;
    options.mapPath = arguments.map;
    options.tileBase = arguments.tileBase;
    return CheckTileOptions(format, options);
}

}  // namespace pixmill
