// Reading batch manifests: what an entry gets from its keys and the defaults, and the
// refusals, each naming the file, the line and the key.
#include <gtest/gtest.h>

#include <string>

#include "Manifest.h"

namespace pixmill::cli {
namespace {

// Relative paths are joined to the manifest's folder, "gfx" taken from "gfx/set.toml", while
// "/abs/b.bmp" stays as written; the first entry takes format, kind and edits from [defaults], and
// the second overrides each key it sets.
TEST(ManifestTest, EntriesTakeTheDefaultsAndPathsFromTheManifestsFolder) {
    const std::string text = R"([defaults]
format = "gba16"
kind = 0
edits = ["color8"]

[[convert]]
input = "a.png"
output = "out/a.bin"

[[convert]]
input = "/abs/b.bmp"
output = "b.c"
format = 7
kind = "c"
name = "bee"
mask = "m.bmp"
edits = ["width-double", "remap:16x16"]
fit = true
dither = "floyd"
dither_strength = 50
colors = 8
tiles = "flips"
map = "b.map"
tile_base = 16
palette_bank = 3
max_tiles = 100
)";
    Manifest manifest;
    ASSERT_TRUE(ParseManifest(text, "gfx/set.toml", manifest));
    ASSERT_EQ(manifest.entries.size(), 2u);
    const ConvertOptions& first = manifest.entries[0].options;
    // An entry's line is that of its "[[convert]]" header, not of its first key.
    EXPECT_EQ(manifest.entries[0].line, 6);
    EXPECT_EQ(first.input, "gfx/a.png");
    EXPECT_EQ(first.output, "gfx/out/a.bin");
    EXPECT_EQ(first.format, "gba16");
    // A format or kind given as a number reaches the options as its decimal text ("0" here, "7"
    // below), beside names such as "gba16" and "c".
    EXPECT_EQ(first.kind, "0");
    // With no name key in the entry or the defaults, nameGiven stays false, so an absent name can
    // be told from one that was set.
    EXPECT_FALSE(first.nameGiven);
    EXPECT_EQ(first.mask, "");
    EXPECT_EQ(first.edits, std::vector<std::string>{"color8"});
    const ConvertOptions& second = manifest.entries[1].options;
    EXPECT_EQ(manifest.entries[1].line, 10);
    EXPECT_EQ(second.input, "/abs/b.bmp");
    EXPECT_EQ(second.output, "gfx/b.c");
    EXPECT_EQ(second.format, "7");
    EXPECT_EQ(second.kind, "c");
    EXPECT_TRUE(second.nameGiven);
    EXPECT_EQ(second.name, "bee");
    EXPECT_EQ(second.mask, "gfx/m.bmp");
    // The entry's own edits replace those of [defaults]; "color8" is not added to them.
    EXPECT_EQ(second.edits, (std::vector<std::string>{"width-double", "remap:16x16"}));
    // fit is false unless a key sets it.
    EXPECT_FALSE(first.fit);
    EXPECT_TRUE(second.fit);
    EXPECT_EQ(second.fitOptions.dither, "floyd");
    EXPECT_EQ(second.fitOptions.strength, 50);
    EXPECT_EQ(second.fitOptions.colors, 8);
    // Each unset tile setting tests false, so the first entry, which sets none and has no defaults
    // for them, leaves all five empty.
    EXPECT_FALSE(first.tiles.tiles || first.tiles.map || first.tiles.tileBase ||
                 first.tiles.paletteBank || first.tiles.maxTiles);
    EXPECT_EQ(second.tiles.tiles, "flips");
    // The map path is joined to the manifest's folder, as input, output and mask are.
    EXPECT_EQ(second.tiles.map, "gfx/b.map");
    EXPECT_EQ(second.tiles.tileBase, 16);
    EXPECT_EQ(second.tiles.paletteBank, 3);
    EXPECT_EQ(second.tiles.maxTiles, 100);
}

// With a manifest named without a folder, the paths get no folder or "./" prefix.
TEST(ManifestTest, AManifestInTheCurrentFolderKeepsItsPathsAsTheyAre) {
    Manifest manifest;
    // Single-quoted literal strings are read like basic ones.
    ASSERT_TRUE(
        ParseManifest("[[convert]]\ninput = 'a.bmp'\noutput = 'a.c'\nformat = 'fc4'\n"
                      "kind = 'c'\n",
                      "m.toml", manifest));
    EXPECT_EQ(manifest.entries.at(0).options.input, "a.bmp");
    EXPECT_EQ(manifest.entries.at(0).options.output, "a.c");
}

// Names in any script reach the entry as written: kana and CJK punctuation, Latin-1 and
// Cyrillic, in basic, literal and multi-line strings (a line-ending backslash included).
TEST(ManifestTest, NamesInAnyScriptAreReadAsWritten) {
    const std::string text =
        "[[convert]]\n"
        "input = 'がぞう「一」.png'\n"
        "output = \"é/ü\\u00e8.bin\"\n"
        "format = 'gba16'\n"
        "kind = 'bin'\n"
        "name = '''ñame'''\n"
        "mask = \"\"\"дом\\\n    ик.png\"\"\"\n"
        "map = 'マップ　地図.map'\n";
    Manifest manifest;
    const Status status = ParseManifest(text, "m.toml", manifest);
    // The status message is printed so that a refusal shows why.
    ASSERT_TRUE(status) << status.message;
    const ConvertOptions& entry = manifest.entries.at(0).options;
    EXPECT_EQ(entry.input, "がぞう「一」.png");
    // The escaped è arrives as the same UTF-8 bytes as the é and ü typed directly.
    EXPECT_EQ(entry.output, "é/üè.bin");
    EXPECT_EQ(entry.name, "ñame");
    EXPECT_EQ(entry.mask, "домик.png");
    EXPECT_EQ(entry.tiles.map, "マップ　地図.map");
}

// One refusal: what names the test instance, text is the manifest, and message is the whole
// expected status message.
struct RefusalCase {
    const char* what;
    const char* text;
    const char* message;
};

class ManifestRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Each case is parsed under the name "m.toml", so every message starts "m.toml:" and the line it
// blames.
TEST_P(ManifestRefusalTest, NamesTheFileTheLineAndTheKey) {
    Manifest manifest;
    const Status status = ParseManifest(GetParam().text, "m.toml", manifest);
    EXPECT_FALSE(status);
    // The message must match exactly, including the full list of settings or choices that it
    // quotes.
    EXPECT_EQ(status.message, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ManifestRefusalTest,
    testing::Values(
        RefusalCase{"UnknownKey", "[[convert]]\ninput = 'a.bmp'\ncolour = 3\n",
                    "m.toml:3: key 'colour' is not a setting (the settings are input, output, "
                    "format, kind, name, mask, edits, fit, dither, dither_strength, colors, tiles, "
                    "map, tile_base, palette_bank, max_tiles)"},
        RefusalCase{"UnknownKeyInDefaults", "[defaults]\nforce = true\n",
                    "m.toml:2: key 'force' is not a setting (the settings are input, output, "
                    "format, kind, name, mask, edits, fit, dither, dither_strength, colors, tiles, "
                    "map, tile_base, palette_bank, max_tiles)"},
        RefusalCase{"UnknownSection", "jobs = 4\n",
                    "m.toml:1: key 'jobs' is not a section (a manifest has [defaults] and "
                    "[[convert]])"},
        RefusalCase{"PathNotAString", "[[convert]]\n\ninput = 12\n",
                    "m.toml:3: key 'input' must be a string"},
        RefusalCase{"FormatNeitherNameNorIndex", "[[convert]]\nformat = 1.5\n",
                    "m.toml:2: key 'format' must be a name or an index"},
        RefusalCase{"KindNeitherNameNorIndex", "[[convert]]\nkind = false\n",
                    "m.toml:2: key 'kind' must be a name or an index"},
        RefusalCase{"EditsNotAnArray", "[[convert]]\nedits = 'color8'\n",
                    "m.toml:2: key 'edits' must be an array of edit strings"},
        RefusalCase{"EditNotAString", "[[convert]]\nedits = [\n  'color8',\n  8,\n]\n",
                    "m.toml:4: key 'edits' must be an array of edit strings"},
        RefusalCase{"NameNotAString", "[[convert]]\nname = ['a']\n",
                    "m.toml:2: key 'name' must be a string"},
        RefusalCase{"MissingKind",
                    "\n\n[[convert]]\ninput = 'a.bmp'\noutput = 'a.c'\nformat = 'fc4'\n",
                    "m.toml:3: key 'kind' is missing or empty"},
        RefusalCase{"EmptyInput", "[[convert]]\ninput = ''\n",
                    "m.toml:1: key 'input' is missing or empty"},
        RefusalCase{"NoEntries", "[defaults]\nkind = 'c'\n",
                    "m.toml:1: key 'convert' must list the conversions as an array of tables "
                    "([[convert]])"},
        RefusalCase{"ConvertNotTables", "convert = [1, 2]\n",
                    "m.toml:1: key 'convert' must list the conversions as an array of tables "
                    "([[convert]])"},
        RefusalCase{"FitNotABool", "[[convert]]\nfit = 'yes'\n",
                    "m.toml:2: key 'fit' must be true or false"},
        RefusalCase{"UnknownDither", "[defaults]\ndither = 'wavy'\n",
                    "m.toml:2: key 'dither' must be one of default, none, bayer2, bayer4, "
                    "bayer8, floyd, atkinson"},
        RefusalCase{"ColorsOutOfRange", "[[convert]]\ncolors = 1\n",
                    "m.toml:2: key 'colors' must be a whole number from 2 to 256"},
        RefusalCase{"StrengthNotANumber", "[[convert]]\ndither_strength = 0.5\n",
                    "m.toml:2: key 'dither_strength' must be a whole number from 0 to 100"},
        RefusalCase{"UnknownTiles", "[[convert]]\ntiles = 'some'\n",
                    "m.toml:2: key 'tiles' must be all, unique or flips"},
        RefusalCase{"EmptyMap", "[defaults]\nmap = ''\n",
                    "m.toml:2: key 'map' must be the map file's path"},
        RefusalCase{"NegativeTileBase", "[[convert]]\ntile_base = -1\n",
                    "m.toml:2: key 'tile_base' must be a whole number, 0 or more"},
        RefusalCase{"BankNotANumber", "[[convert]]\npalette_bank = '2'\n",
                    "m.toml:2: key 'palette_bank' must be a whole number, 0 or more"},
        RefusalCase{"LetterAfterANumber", "[[convert]]\ncolors = 3é\n",
                    "m.toml:2: Error while parsing decimal integer: expected digit, saw 'é'"},
        RefusalCase{"KeyInKana", "[[convert]]\n\"がぞう\" = 1\n",
                    "m.toml:2: key 'がぞう' is not a setting (the settings are input, output, "
                    "format, kind, name, mask, edits, fit, dither, dither_strength, colors, tiles, "
                    "map, tile_base, palette_bank, max_tiles)"},
        RefusalCase{"EscapedLetter", "[[convert]]\n\ninput = \"\"\"a\\ё\"\"\"\n",
                    "m.toml:3: Error while parsing string: unknown escape sequence '\\ё'"},
        RefusalCase{"PrivateUsePlane", "[[convert]]\ninput = '\U000F00E9'\n",
                    "m.toml:2: characters of the private-use planes (U+F0000 and up) cannot be "
                    "read"},
        RefusalCase{"DefaultsNotATable", "defaults = 3\n",
                    "m.toml:1: key 'defaults' must be a table"},
        RefusalCase{"BrokenToml", "[[convert]\ninput = 'a'\n",
                    "m.toml:1: Error while parsing table header: expected ']', saw '\\n'"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace pixmill::cli
