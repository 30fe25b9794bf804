// The manifest of `pixmill-cli batch`: a TOML file whose array of tables [[convert]] lists
// conversions, each with the settings of `convert` as keys, and whose optional [defaults]
// table gives any of them to every entry. Paths are relative to the manifest's folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ConvertCommand.h"
#include "base/Status.h"

namespace pixmill::cli {

struct ManifestEntry {
    ConvertOptions options;  // paths joined to the manifest's folder
    int line = 0;            // the line of its [[convert]] header
};

struct Manifest {
    std::string path;  // as given
    std::vector<ManifestEntry> entries;
};

// Reads the text of the manifest at `path`. A failure names the file, the line and the
// key: "gfx.toml:7: key 'colors' must be an integer".
Status ParseManifest(std::string_view text, const std::string& path, Manifest& manifest);

// Reads the file first: "cannot read gfx.toml: No such file or directory".
Status LoadManifest(const std::string& path, Manifest& manifest);

// The keys an entry may have, in the order the manual lists them.
std::vector<std::string_view> ManifestKeys();

}  // namespace pixmill::cli
