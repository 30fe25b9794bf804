// The convert command as one function of one options struct: `pixmill-cli convert` runs it
// once, `pixmill-cli batch` once an entry, each run with its own document.
#pragma once

#include <string>
#include <vector>

#include "FitOptions.h"
#include "PreviewOutputs.h"
#include "RunWatch.h"
#include "TileOptions.h"

namespace pixmill::cli {

struct ConvertOptions {
    std::string input;
    std::string output;
    std::string format;
    std::string kind;
    std::string name;
    bool nameGiven = false;  // --name given: even an empty one, which is refused
    std::string mask;
    std::vector<std::string> edits;
    bool force = false;
    bool quiet = false;
    bool strict = false;
    bool keepIndexes = false;
    TileArguments tiles;  // --tiles, --map, --tile-base, --palette-bank, --max-tiles
    bool fit = false;
    FitCliOptions fitOptions;
    PreviewOutputOptions extras;  // --preview, --diagnose, --verbose
};

// Loads, edits, checks and converts; throws CommandError when the run fails, is refused
// or was stopped. Warnings go to the watch.
void RunConvert(const ConvertOptions& options, CRunWatch& watch);

// The checks of the command line that need no file: format, kind, data name and edits.
// Throws CommandError (exit status 2) naming what is wrong.
void CheckConvertOptions(const ConvertOptions& options);

// The files a run writes and the files it reads, as the options name them. The output
// comes first (a build tool takes the first target of a dependency file for the rule's),
// then its side files; formats that write other files in its place name those.
std::vector<std::string> ConvertWrites(const ConvertOptions& options);
std::vector<std::string> ConvertReads(const ConvertOptions& options);

}  // namespace pixmill::cli
