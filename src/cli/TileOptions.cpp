/*
 * Turns the character formats' command-line values into TileOptions. The registered callbacks set
 * an optional only when its option appears, so an absent value stays distinct from a default.
 * Resolution first asks the format for a tile map. Without one, any given option is refused. With
 * one, the values are checked against each other, absent ones get defaults, and CheckTileOptions
 * has the last word against the format. Convert and decode share the format refusal, the empty-map
 * check and RequireMap; decode fills only the map path and the base.
 */
#include "TileOptions.h"

#include <vector>

namespace pixmill {

namespace {

// The options a format without characters refuses, as the command line names them.
std::string GivenTileOptions(const TileArguments& arguments) {
    // The fixed order fixes the message: --max-tiles and --map given in any order read "--map,
    // --max-tiles".
    const std::pair<bool, const char*> options[] = {
        {arguments.tiles.has_value(), "--tiles"},
        {arguments.map.has_value(), "--map"},
        {arguments.tileBase.has_value(), "--tile-base"},
        {arguments.paletteBank.has_value(), "--palette-bank"},
        {arguments.maxTiles.has_value(), "--max-tiles"},
    };
    std::string given;
    for (const auto& [isGiven, name] : options) {
        if (!isGiven) continue;
        if (!given.empty()) given += ", ";
        given += name;
    }
    return given;
}

// Reached only when GivenTileOptions is non-empty, so the message opens with the options named.
Status RefuseForFormat(const FormatInfo& format, const TileArguments& arguments) {
    return Status::Error(GivenTileOptions(arguments) + ": format " + std::string(format.shortName) +
                         " is not made of 8 x 8 characters; these options are for fc4, gb4, "
                         "ws4, ws16-plane, ws16-packed, gba16 and gba256");
}

// --tile-base and --palette-bank say what goes into the map.
Status RequireMap(const TileArguments& arguments) {
    // With a map both values are allowed; without one, --tile-base is reported before
    // --palette-bank.
    if (arguments.map.has_value()) return Status::Ok();
    if (arguments.tileBase) return Status::Error("--tile-base needs --map MAPFILE");
    if (arguments.paletteBank) return Status::Error("--palette-bank needs --map MAPFILE");
    return Status::Ok();
}

// --map and --tile-base, which convert and decode both take.
void AddMapOptions(CLI::App& command, TileArguments& arguments, const char* mapHelp,
                   const char* tileBaseHelp) {
    // Setting the optional inside the callback is what lets has_value tell given from not given.
    command.add_option_function<std::string>(
        "--map", [&arguments](const std::string& path) { arguments.map = path; }, mapHelp);
    command.add_option_function<int>(
        "--tile-base", [&arguments](int base) { arguments.tileBase = base; }, tileBaseHelp);
}

}  // namespace

void AddConvertTileOptions(CLI::App& command, TileArguments& arguments) {
    command
        .add_option_function<std::string>(
            "--tiles", [&arguments](const std::string& mode) { arguments.tiles = mode; },
            "Characters: all (every cell), unique (repeats left out) or flips "
            "(mirrored repeats too); character formats only")
        ->check(CLI::IsMember({"all", "unique", "flips"}));
    AddMapOptions(command, arguments,
                  "Map file placing the characters (needed for unique and flips)",
                  "Number added to every character number in the map");
    command.add_option_function<int>(
        "--palette-bank", [&arguments](int bank) { arguments.paletteBank = bank; },
        "Palette bank written into every map entry");
    command.add_option_function<int64_t>(
        "--max-tiles", [&arguments](int64_t most) { arguments.maxTiles = most; },
        "Refuse a picture that needs more characters");
}

void AddDecodeTileOptions(CLI::App& command, TileArguments& arguments) {
    AddMapOptions(command, arguments, "Map file that places the characters (convert's --map)",
                  "The --tile-base the map was written with");
}

Status ResolveTileOptions(const FormatInfo& format, const TileArguments& arguments,
                          TileOptions& options) {
    // A format without a tile map takes none of these options, but having none given is no error.
    if (format.description->TileMap() == nullptr) {
        return GivenTileOptions(arguments).empty() ? Status::Ok()
                                                   : RefuseForFormat(format, arguments);
    }
    const std::string mode = arguments.tiles.value_or("all");
    const std::optional<TileMode> tileMode = TileModeFromName(mode);
    // Checked again here, as TileArguments may be filled other than through --tiles and its
    // IsMember check.
    if (!tileMode) return Status::Error("--tiles must be all, unique or flips, not " + mode);
    options.mode = *tileMode;
    // An empty path counts as given, so it is refused here rather than read as having no map.
    if (arguments.map && arguments.map->empty()) {
        return Status::Error("the map path (--map) must not be empty");
    }
    // unique and flips drop repeated characters, so only the map can place them again.
    if (options.mode != TileMode::All && !arguments.map) {
        return Status::Error("--tiles " + mode +
                             " needs --map MAPFILE: the characters mean nothing without it");
    }
    if (Status status = RequireMap(arguments); !status) return status;
    // 0 and negative values are refused; leaving the option out gives -1 below.
    if (arguments.maxTiles && *arguments.maxTiles < 1) {
        return Status::Error("--max-tiles must be at least 1");
    }
    // Defaults for absent values: no map path, base 0, bank 0, max tiles -1.
    options.mapPath = arguments.map.value_or("");
    options.tileBase = arguments.tileBase.value_or(0);
    options.paletteBank = arguments.paletteBank.value_or(0);
    options.maxTiles = arguments.maxTiles.value_or(-1);
    return CheckTileOptions(format, options);
}

Status ResolveDecodeTileOptions(const FormatInfo& format, const TileArguments& arguments,
                                TileOptions& options) {
    if (format.description->TileMap() == nullptr) {
        return GivenTileOptions(arguments).empty() ? Status::Ok()
                                                   : RefuseForFormat(format, arguments);
    }
    if (arguments.map && arguments.map->empty()) {
        return Status::Error("the map path (--map) must not be empty");
    }
    if (Status status = RequireMap(arguments); !status) return status;
    // Only the map path and base are set; mode, bank and max tiles keep whatever `options` already
    // held.
    options.mapPath = arguments.map.value_or("");
    options.tileBase = arguments.tileBase.value_or(0);
    return CheckTileOptions(format, options);
}

}  // namespace pixmill
