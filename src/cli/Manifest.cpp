/*
 * Reads a batch manifest, a TOML text with an optional [defaults] table and an array of
 * [[convert]] tables, into one ConvertOptions per entry. ParseManifest shields the text, lets
 * toml++ parse it, then reads each table key by key through KeyRules, where each rule checks a
 * value's type and range and stores it in one option field. Every entry starts as a copy of the
 * defaults, must end up with input, output, format and kind, and has its relative paths joined to
 * the manifest's folder. Failures come back as Status messages naming file, line and key,
 * unshielded before they are returned.
 */
#include "Manifest.h"

#include "base/TileMap.h"
#include "edit/Fit.h"
#include "picture/FileData.h"

// These must be defined before the include, where toml++ reads them: a header-only build without
// its output formatters.
#define TOML_HEADER_ONLY 1
#define TOML_ENABLE_FORMATTERS 0
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>

namespace pixmill::cli {

namespace {

// The TOML library's whitespace test reaches an "unreachable" point (undefined behaviour)
// for many characters of U+00A1-U+FEFF, which a manifest may hold in names and which the
// parser tests in keys, escapes and between tokens. So the parser never sees them: each
// such character is moved into the private-use plane 15 (U+F0000 + c), which that test
// passes over, and moved back in every text read from the tree. A manifest that already
// holds characters of planes 15 and 16 is refused.
constexpr char32_t kShieldBase = 0xF0000;

// The UTF-8 bytes of a character.
void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // For a shielded U+00E9, c is 0xF00E9 and takes this branch: F3 B0 83 A9.
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The character at `text[at]` and its length in bytes; length 0 when the bytes there are
// not well-formed UTF-8 (the parser refuses them itself).
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t at) {
    // byte is only called on indexes known to be in range: index 0 because every caller keeps at
    // below the size, and later ones only after continuation has checked them.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const auto continuation = [&](size_t i) {
        return at + i < text.size() && (byte(i) & 0xC0) == 0x80;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    // Leads C0 and C1 are excluded, so overlong two-byte forms get length 0.
    if (lead >= 0xC2 && lead <= 0xDF && continuation(1)) {
        return {static_cast<char32_t>(((lead & 0x1F) << 6) | (byte(1) & 0x3F)), 2};
    }
    if (lead >= 0xE0 && lead <= 0xEF && continuation(1) && continuation(2)) {
        const auto c = static_cast<char32_t>(((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) |
                                             (byte(2) & 0x3F));
        // Overlong three-byte forms (below U+0800) and UTF-16 surrogates are rejected as not
        // well-formed.
        if (c >= 0x800 && (c < 0xD800 || c > 0xDFFF)) return {c, 3};
        return {0, 0};
    }
    if (lead >= 0xF0 && lead <= 0xF4 && continuation(1) && continuation(2) && continuation(3)) {
        const auto c = static_cast<char32_t>(((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) |
                                             ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F));
        // Four-byte forms must land in U+10000 to U+10FFFF; an F4 lead that decodes past U+10FFFF,
        // or an overlong form, falls through to length 0.
        if (c >= 0x10000 && c <= 0x10FFFF) return {c, 4};
    }
    // Stray continuation bytes, leads F5 to FF and sequences cut short by the end of the text all
    // end here.
    return {0, 0};
}

// The text with every character of U+0080-U+FFFF moved to plane 15; bytes that are not
// UTF-8 stay as they are.
Status ShieldText(std::string_view text, const std::string& path, std::string& shielded) {
    shielded.clear();
    // A two-byte character grows to four bytes and a three-byte one to four, so this is only a
    // starting size, not a bound.
    shielded.reserve(text.size() + text.size() / 2);
    // Counts '\n' only, for the error message below.
    int line = 1;
    for (size_t at = 0; at < text.size();) {
        const auto [c, length] = DecodeUtf8(text, at);
        // Bytes that are not UTF-8 pass through unchanged, so the parser still meets them and
        // reports them itself.
        if (length == 0) {
            shielded += text[at++];
            continue;
        }
        if (c == '\n') ++line;
        // A character already at U+F0000 or above would be taken for a shielded one when
        // unshielding, and would come back as a different character.
        if (c >= kShieldBase) {
            return Status::Error(path + ":" + std::to_string(line) +
                                 ": characters of the private-use planes (U+F0000 and up) "
                                 "cannot be read");
        }
        // ASCII stays as it is, so TOML's own syntax is untouched; é (U+00E9) becomes U+F00E9, and
        // characters from U+10000 up are copied as they are.
        AppendUtf8(c >= 0x80 && c < 0x10000 ? kShieldBase + c : c, shielded);
        at += length;
    }
    return Status::Ok();
}

// The text as the manifest wrote it.
std::string UnshieldText(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const auto [c, length] = DecodeUtf8(text, at);
        if (length == 0) {
            plain += text[at++];
            continue;
        }
        // Only U+F0000 to U+FFFFF, the range ShieldText writes to, maps back by subtracting the
        // base: U+F00E9 returns to U+00E9.
        AppendUtf8(c >= kShieldBase && c < kShieldBase + 0x10000 ? c - kShieldBase : c, plain);
        at += length;
    }
    return plain;
}

// A string value of the tree, as the manifest wrote it.
std::optional<std::string> StringOf(const toml::node& node) {
    // value_exact accepts only a TOML string, so input = 3 or input = true is refused rather than
    // turned into text.
    const std::optional<std::string> text = node.value_exact<std::string>();
    if (!text) return std::nullopt;
    return UnshieldText(*text);
}

// Where a value stands and what it is, for the messages.
struct KeyPlace {
    // Held by reference, like key below, so a KeyPlace must not outlive the strings it was built
    // from.
    const std::string& file;
    std::string_view key;
    int line;
};

Status KeyError(const KeyPlace& place, const std::string& message) {
    return Status::Error(place.file + ":" + std::to_string(place.line) + ": key '" +
                         std::string(place.key) + "' " + message);
}

int LineOf(const toml::node& node, int fallback) {
    // A line that is not positive is replaced by the caller's, such as the enclosing table's line
    // for one of its keys.
    const auto line = static_cast<int>(node.source().begin.line);
    return line > 0 ? line : fallback;
}

// How a key's value is read into the options of an entry.
using KeyReader = std::function<Status(const toml::node&, const KeyPlace&, ConvertOptions&)>;

// The lambda overwrites the member, so an entry's value replaces whatever [defaults] set for it.
KeyReader Text(std::string ConvertOptions::*field) {
    return [field](const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
        const std::optional<std::string> text = StringOf(node);
        if (!text) return KeyError(place, "must be a string");
        options.*field = *text;
        return Status::Ok();
    };
}

// Formats and kinds: a name or an index.
KeyReader NameOrIndex(std::string ConvertOptions::*field) {
    return [field](const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
        // An integer such as format = 3 is stored as the text "3", so later code handles a name
        // and an index alike as strings.
        if (const std::optional<int64_t> index = node.value_exact<int64_t>()) {
            options.*field = std::to_string(*index);
            return Status::Ok();
        }
        const std::optional<std::string> text = StringOf(node);
        if (!text) return KeyError(place, "must be a name or an index");
        options.*field = *text;
        return Status::Ok();
    };
}

Status ReadName(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    if (Status status = Text(&ConvertOptions::name)(node, place, options); !status) return status;
    // Set once the value is a string, even an empty one, so name = "" still counts as given and
    // later checks see it.
    options.nameGiven = true;
    return Status::Ok();
}

Status ReadEdits(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    const toml::array* edits = node.as_array();
    if (edits == nullptr) return KeyError(place, "must be an array of edit strings");
    // Cleared first, so an entry's edits replace the list from [defaults] instead of adding to it.
    options.edits.clear();
    for (const toml::node& edit : *edits) {
        const std::optional<std::string> text = StringOf(edit);
        if (!text) {
            // Points at the offending element's own line when it has one, otherwise at the key's.
            return KeyError({place.file, place.key, LineOf(edit, place.line)},
                            "must be an array of edit strings");
        }
        options.edits.push_back(*text);
    }
    return Status::Ok();
}

Status ReadFit(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    // Only a TOML boolean is accepted; fit = 1 and fit = "true" are refused.
    const std::optional<bool> fit = node.value_exact<bool>();
    if (!fit) return KeyError(place, "must be true or false");
    options.fit = *fit;
    return Status::Ok();
}

Status ReadDither(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    const std::optional<std::string> mode = StringOf(node);
    // The name is stored as written once DitherModeFromName accepts it; otherwise the message
    // lists every name in DitherModeNames, comma-separated.
    if (!mode || !DitherModeFromName(*mode)) {
        std::string names;
        for (const DitherModeName& entry : DitherModeNames()) {
            names += (names.empty() ? "" : ", ") + std::string(entry.name);
        }
        return KeyError(place, "must be one of " + names);
    }
    options.fitOptions.dither = *mode;
    return Status::Ok();
}

// A whole number from `least` to `most`, the range of the command-line option.
KeyReader Number(int FitCliOptions::*field, int least, int most) {
    // Captures the field and bounds by value because the reader lives on in the static rule table.
    // colors = 300 gives "must be a whole number from 2 to 256"; the format's own colour limit is
    // checked in FitSettingsFor.
    return [=](const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
        const std::optional<int64_t> number = node.value_exact<int64_t>();
        if (!number || *number < least || *number > most) {
            return KeyError(place, "must be a whole number from " + std::to_string(least) + " to " +
                                       std::to_string(most));
        }
        options.fitOptions.*field = static_cast<int>(*number);
        return Status::Ok();
    };
}

Status ReadTiles(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    const std::optional<std::string> mode = StringOf(node);
    // The mode is checked with TileModeFromName but stored as the text written, in the same field
    // the --tiles option fills.
    if (!mode || !TileModeFromName(*mode)) return KeyError(place, "must be all, unique or flips");
    options.tiles.tiles = *mode;
    return Status::Ok();
}

Status ReadMap(const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
    const std::optional<std::string> path = StringOf(node);
    // Unlike input and output, which are checked only after merging with the defaults, an empty
    // map path is refused right here.
    if (!path || path->empty()) return KeyError(place, "must be the map file's path");
    options.tiles.map = *path;
    return Status::Ok();
}

// A whole number of the tile options; the conversion checks it against the format's map.
template <typename Number>
KeyReader TileNumber(std::optional<Number> TileArguments::*field) {
    return [field](const toml::node& node, const KeyPlace& place, ConvertOptions& options) {
        const std::optional<int64_t> number = node.value_exact<int64_t>();
        // The upper bound keeps the value within int before the cast to Number, whatever that
        // field's type is.
        if (!number || *number < 0 || *number > std::numeric_limits<int>::max()) {
            return KeyError(place, "must be a whole number, 0 or more");
        }
        options.tiles.*field = static_cast<Number>(*number);
        return Status::Ok();
    };
}

struct KeyRule {
    std::string_view key;
    KeyReader read;
};

const std::vector<KeyRule>& KeyRules() {
    // Built once on first use. Its order is the order of the unknown-key message and of
    // ManifestKeys.
    static const std::vector<KeyRule> rules = {
        {"input", Text(&ConvertOptions::input)},
        {"output", Text(&ConvertOptions::output)},
        {"format", NameOrIndex(&ConvertOptions::format)},
        {"kind", NameOrIndex(&ConvertOptions::kind)},
        {"name", ReadName},
        {"mask", Text(&ConvertOptions::mask)},
        {"edits", ReadEdits},
        {"fit", ReadFit},
        {"dither", ReadDither},
        {"dither_strength", Number(&FitCliOptions::strength, 0, 100)},
        {"colors", Number(&FitCliOptions::colors, 2, 256)},
        {"tiles", ReadTiles},
        {"map", ReadMap},
        {"tile_base", TileNumber(&TileArguments::tileBase)},
        {"palette_bank", TileNumber(&TileArguments::paletteBank)},
        {"max_tiles", TileNumber(&TileArguments::maxTiles)},
    };
    return rules;
}

// Reads every key of `table` into `options`; an unknown key is an error.
Status ReadTable(const toml::table& table, const std::string& file, ConvertOptions& options) {
    // Stops at the first bad key, so each failure reports one problem.
    for (const auto& [key, node] : table) {
        // A key without a line of its own takes the table's line, and a table without one takes 0.
        const KeyPlace place{file, key.str(), LineOf(node, LineOf(table, 0))};
        const auto& rules = KeyRules();
        const auto rule = std::find_if(rules.begin(), rules.end(),
                                       [&place](const KeyRule& r) { return r.key == place.key; });
        if (rule == rules.end()) {
            std::string known;
            for (const KeyRule& r : rules) {
                known += (known.empty() ? "" : ", ") + std::string(r.key);
            }
            return KeyError(place, "is not a setting (the settings are " + known + ")");
        }
        if (Status status = rule->read(node, place, options); !status) return status;
    }
    return Status::Ok();
}

// The folder paths in the manifest are relative to, with its "/"; empty for the current one.
std::string FolderOf(const std::string& path) {
    // Only '/' is searched for: "jobs/set/m.toml" gives "jobs/set/", and "m.toml" gives "".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void JoinFolder(const std::string& folder, std::string& path) {
    // An empty path stays empty, so an unset mask is not turned into the folder's name; "a.png"
    // under "jobs/" becomes "jobs/a.png".
    if (!path.empty() && path.front() != '/') path = folder + path;
}

Status CheckRequired(const ConvertOptions& options, const std::string& file, int line) {
    // Pointers into options, not copies; the first empty value is reported at the entry's line.
    const std::pair<std::string_view, const std::string*> required[] = {
        {"input", &options.input},
        {"output", &options.output},
        {"format", &options.format},
        {"kind", &options.kind},
    };
    for (const auto& [key, value] : required) {
        if (value->empty()) return KeyError({file, key, line}, "is missing or empty");
    }
    return Status::Ok();
}

Status ReadEntries(const toml::table& root, const std::string& file, Manifest& manifest) {
    ConvertOptions defaults;
    // [defaults] is optional and read with the same rules as an entry but without the required
    // check, so it may hold any subset of the keys.
    if (const toml::node* node = root.get("defaults")) {
        const toml::table* table = node->as_table();
        if (table == nullptr)
            return KeyError({file, "defaults", LineOf(*node, 1)}, "must be a table");
        if (Status status = ReadTable(*table, file, defaults); !status) return status;
    }
    const toml::node* list = root.get("convert");
    const toml::array* entries = list != nullptr ? list->as_array() : nullptr;
    // A missing convert key, a value that is not an array and an empty array all get the same
    // message.
    if (entries == nullptr || entries->empty()) {
        const int line = list != nullptr ? LineOf(*list, 1) : 1;
        return KeyError({file, "convert", line},
                        "must list the conversions as an array of tables ([[convert]])");
    }
    const std::string folder = FolderOf(file);
    for (const toml::node& node : *entries) {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            return KeyError({file, "convert", LineOf(node, 1)},
                            "must list the conversions as an array of tables ([[convert]])");
        }
        // Each entry starts as a full copy of the defaults and carries its own table's line for
        // later messages.
        ManifestEntry entry{defaults, LineOf(*table, 1)};
        if (Status status = ReadTable(*table, file, entry.options); !status) return status;
        // Checked after the merge, so a value given only in [defaults] satisfies every entry.
        if (Status status = CheckRequired(entry.options, file, entry.line); !status) return status;
        // Joined after reading, so paths from [defaults] and from the entry alike are relative to
        // the manifest, not the current folder.
        JoinFolder(folder, entry.options.input);
        JoinFolder(folder, entry.options.output);
        JoinFolder(folder, entry.options.mask);
        if (entry.options.tiles.map) JoinFolder(folder, *entry.options.tiles.map);
        manifest.entries.push_back(std::move(entry));
    }
    return Status::Ok();
}

}  // namespace

namespace {

// Reads a manifest whose text ShieldText made.
Status ReadShieldedManifest(std::string_view text, const std::string& path, Manifest& manifest) {
    toml::table root;
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& error) {
        // A syntax error becomes a Status with the file and the line where the parser stopped.
        return Status::Error(path + ":" + std::to_string(error.source().begin.line) + ": " +
                             std::string(error.description()));
    }
    // Every top-level key other than the two sections is refused before any entry is read.
    for (const auto& [key, node] : root) {
        if (key.str() != "defaults" && key.str() != "convert") {
            return KeyError({path, key.str(), LineOf(node, 1)},
                            "is not a section (a manifest has [defaults] and [[convert]])");
        }
    }
    return ReadEntries(root, path, manifest);
}

}  // namespace

Status ParseManifest(std::string_view text, const std::string& path, Manifest& manifest) {
    // Reset first, so after a failure the manifest holds only the path and no entries from an
    // earlier use.
    manifest = Manifest{path, {}};
    std::string shielded;
    if (Status status = ShieldText(text, path, shielded); !status) return status;
    Status status = ReadShieldedManifest(shielded, path, manifest);
    // Messages can quote manifest text that is still shielded at this point; unshielding gives
    // back the characters as written.
    if (!status) status.message = UnshieldText(status.message);
    return status;
}

Status LoadManifest(const std::string& path, Manifest& manifest) {
    // Read through the platform layer: a UTF-8 path reaches the system whole on Windows too.
    CFile file;
    // On a read failure manifest is left untouched, because ParseManifest, which records the path,
    // has not run yet.
    if (Status status = CFile::Read(path, file); !status) return status;
    const std::string text(file.m_data.begin(), file.m_data.end());
    return ParseManifest(text, path, manifest);
}

// The views point at the literals in the static rule table, so they stay valid for the program's
// whole life.
std::vector<std::string_view> ManifestKeys() {
    std::vector<std::string_view> keys;
    for (const KeyRule& rule : KeyRules()) {
        keys.push_back(rule.key);
    }
    return keys;
}

}  // namespace pixmill::cli
