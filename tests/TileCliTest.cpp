// pixmill-cli with --tiles and --map: every character format, both kinds, rebuilds its
// picture from the characters and the map; the C map compiles and holds the binary map;
// what does not fit is refused with nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "CHarness.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCliIn;
using test::TempDir;
using Args = std::vector<std::string>;

constexpr const char* kCharacterFormats[] = {"fc4",         "gb4",   "ws4",   "ws16-plane",
                                             "ws16-packed", "gba16", "gba256"};

// Colours every target keeps exactly, so that no run warns.
const std::vector<uint32_t> kPalette = {0x000000, 0xFFFFFF, 0xFF0000, 0x0000FF};

// A cell of the random pictures: one of three characters, perhaps mirrored.
struct Placed {
    int character;
    bool flipX;
    bool flipY;
};

int BaseCharacter(int character, int x, int y) {
    switch (character) {
        case 0:
            return x + y < 9 ? (3 * x + y) % 4 : 0;  // mirrored it is another picture each way
        case 1:
            return x % 7 == 0 || y % 7 == 0 ? 2 : 1;  // symmetric each way
        default:
            return y < 3 ? 3 : (x == y ? 1 : 0);  // neither
    }
}

// W x H pixels of characters chosen at random (seeded) from three and their mirror images.
std::vector<uint8_t> RandomTilePicture(int across, int down, unsigned seed, bool mirrors) {
    std::mt19937 random(seed);
    std::vector<Placed> cells;
    for (int i = 0; i < across * down; ++i) {
        const unsigned r = random();
        cells.push_back(
            {static_cast<int>(r % 3), mirrors && (r >> 4 & 1) != 0, mirrors && (r >> 5 & 1) != 0});
    }
    return test::MakeBmpFile(8 * across, 8 * down, 4, kPalette, [&](int x, int y) {
        const Placed& cell = cells[static_cast<size_t>(y / 8 * across + x / 8)];
        const int cx = cell.flipX ? 7 - x % 8 : x % 8;
        const int cy = cell.flipY ? 7 - y % 8 : y % 8;
        return static_cast<uint32_t>(BaseCharacter(cell.character, cx, cy));
    });
}

void RunOk(const TempDir& dir, const Args& args) {
    const ProcessResult run = RunCliIn(dir.Path(), args);
    ASSERT_EQ(run.exitCode, 0) << args[0] << " " << args[1] << ": " << run.err;
    EXPECT_EQ(run.err, "");
}

// convert with a map, decode with it, and convert the decoded picture again: the same
// characters and map. The decoded picture is the first one: converted with every cell as
// a character, both give the same bytes.
TEST(TileCliTest, CharactersAndMapRebuildThePicture) {
    for (const char* format : kCharacterFormats) {
        for (const std::string kind : {"bin", "c"}) {
            for (const std::string mode : {"unique", "flips"}) {
                const bool fc = std::string(format) == "fc4";
                if (fc && mode == "flips") continue;
                SCOPED_TRACE(std::string(format) + " " + kind + " " + mode);
                TempDir dir;
                test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(7, 5, 17, !fc));
                const std::string ext = "." + kind;
                const Args tiles = {"--tiles", mode,  "--tile-base", "2",
                                    "--name",  "pic", "--quiet"};
                Args first = {"convert", "pic.bmp", "-f",      format,  "-k",
                              kind,      "-o",      "a" + ext, "--map", "am" + ext};
                first.insert(first.end(), tiles.begin(), tiles.end());
                RunOk(dir, first);
                RunOk(dir, {"decode", "a" + ext, "-f", format, "-k", kind, "--width", "56", "--map",
                            "am" + ext, "--tile-base", "2", "-o", "back.bmp"});
                Args again = {"convert", "back.bmp", "-f",      format,  "-k",
                              kind,      "-o",       "b" + ext, "--map", "bm" + ext};
                again.insert(again.end(), tiles.begin(), tiles.end());
                RunOk(dir, again);
                EXPECT_EQ(ReadFileBytes(dir.File("b" + ext)), ReadFileBytes(dir.File("a" + ext)));
                EXPECT_EQ(ReadFileBytes(dir.File("bm" + ext)), ReadFileBytes(dir.File("am" + ext)));
                RunOk(dir, {"convert", "pic.bmp", "-f", format, "-k", "bin", "-o", "all1.bin",
                            "--quiet"});
                RunOk(dir, {"convert", "back.bmp", "-f", format, "-k", "bin", "-o", "all2.bin",
                            "--quiet"});
                EXPECT_EQ(ReadFileBytes(dir.File("all2.bin")), ReadFileBytes(dir.File("all1.bin")));
                if (kind == "bin") {
                    EXPECT_LT(ReadFileBytes(dir.File("a.bin")).size(),
                              ReadFileBytes(dir.File("all1.bin")).size())
                        << "repeats are left out";
                }
            }
        }
    }
}

// The C map (and GB's attribute array) compiles as C and as C++ and holds the values of
// the binary map, byte for byte.
TEST(TileCliTest, CMapHoldsTheBinaryMap) {
    for (const char* format : kCharacterFormats) {
        SCOPED_TRACE(format);
        TempDir dir;
        test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(6, 4, 5, false));
        const std::string gb = std::string(format) == "gb4" ? "gb" : "";
        for (const std::string kind : {"bin", "c"}) {
            RunOk(dir, {"convert", "pic.bmp", "-f", format, "-k", kind, "-o", "o." + kind, "--map",
                        "m." + kind, "--tiles", "unique", "--palette-bank", "0", "--tile-base",
                        "200", "--quiet"});
        }
        std::vector<std::string> arrays = {"pic_map"};
        if (!gb.empty()) arrays.push_back("pic_atr");
        for (const std::string compiler : {"gcc -std=c99", "g++ -x c++ -std=c++20"}) {
            const test::ArrayBytes compiled =
                test::CompileAndDumpArrays(dir.File("m.c"), arrays, compiler);
            EXPECT_EQ(compiled.at("pic_map"), ReadFileBytes(dir.File("m.bin"))) << compiler;
            if (!gb.empty()) {
                EXPECT_EQ(compiled.at("pic_atr"), ReadFileBytes(dir.File("m.atr"))) << compiler;
            }
        }
    }
}

// A row of N different characters: the number in base 4 along the first pixel row.
std::vector<uint8_t> DistinctCharacters(int count) {
    return test::MakeBmpFile(8 * count, 8, 4, kPalette, [](int x, int y) -> uint32_t {
        if (y > 0) return 1;
        return x % 8 < 6 ? static_cast<uint32_t>((x / 8) >> (2 * (x % 8)) & 3) : 0;
    });
}

struct LimitCase {
    const char* format;
    int characters;  // different characters in the picture
    const char* tileBase;
    bool fits;
};

// Each side of every limit, with and without the tile base.
constexpr LimitCase kLimitCases[] = {
    {"fc4", 256, "0", true},   {"fc4", 257, "0", false},    {"fc4", 250, "6", true},
    {"fc4", 250, "7", false},  {"gb4", 512, "0", true},     {"gb4", 513, "0", false},
    {"gb4", 510, "2", true},   {"gb4", 511, "2", false},    {"ws4", 1024, "0", true},
    {"ws4", 1025, "0", false}, {"gba16", 1000, "24", true}, {"gba16", 1000, "25", false},
};

TEST(TileCliTest, MapLimitsRefuseBeforeAnythingIsWritten) {
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.characters) + " from " +
                     c.tileBase);
        TempDir dir;
        test::WriteFileBytes(dir.File("pic.bmp"), DistinctCharacters(c.characters));
        const ProcessResult run =
            RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", c.format, "-k", "bin", "-o", "o.bin",
                                  "--tiles", "unique", "--map", "m.bin", "--tile-base", c.tileBase,
                                  "--quiet", "--verbose"});
        if (c.fits) {
            EXPECT_EQ(run.exitCode, 0) << run.err;
            EXPECT_NE(run.err.find(", " + std::to_string(c.characters) + " characters ("),
                      std::string::npos)
                << run.err;
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("needs " + std::to_string(c.characters) + " characters"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("o.bin")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("m.bin")));
        EXPECT_FALSE(std::filesystem::exists(dir.File("o.pal")));
    }
}

struct RefusalCase {
    Args options;  // after "convert pic.bmp -o o.bin -k bin"
    int exitCode;
    const char* message;
};

const RefusalCase kRefusals[] = {
    {{"-f", "gba32768", "--tiles", "all"}, 2, "--tiles: format gba32768 is not made of 8 x 8"},
    {{"-f", "ps2-16", "--map", "m.bin", "--palette-bank", "1"},
     2,
     "--map, --palette-bank: format ps2-16 is not made of 8 x 8 characters"},
    {{"-f", "picross", "--tile-base", "3"}, 2, "--tile-base: format picross"},
    {{"-f", "fc4", "--tiles", "flips", "--map", "m.bin"},
     2,
     "format fc4 cannot leave out mirrored characters: its map has no mirror bits"},
    {{"-f", "gba16", "--tiles", "unique"}, 2, "--tiles unique needs --map MAPFILE"},
    {{"-f", "gba16", "--tile-base", "4"}, 2, "--tile-base needs --map MAPFILE"},
    {{"-f", "gb4", "--map", "m.bin", "--palette-bank", "8"},
     2,
     "palette bank 8 does not fit the gb4 map, which holds banks 0 to 7"},
    {{"-f", "gba256", "--map", "m.bin", "--palette-bank", "1"},
     2,
     "format gba256 has no palette bank in its map"},
    {{"-f", "ws4", "--map", "m.bin", "--tile-base", "1024"},
     2,
     "tile base 1024 is outside the ws4 map, which addresses characters 0 to 1023"},
    {{"-f", "gba16", "--tiles", "mirror"}, 2, "--tiles"},
    {{"-f", "gba16", "--tiles", "unique", "--map", "m.bin", "--max-tiles", "2"},
     1,
     "pic.bmp: the picture needs 3 characters, more than the 2 allowed"},
    {{"-f", "gba16", "--tiles", "unique", "--map", "o.bin"}, 1, "o.bin"},
};

TEST(TileCliTest, RefusalsNameTheCauseAndWriteNothing) {
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.message);
        TempDir dir;
        test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(4, 2, 3, false));
        Args args = {"convert", "pic.bmp", "-o", "o.bin", "-k", "bin"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProcessResult run = RunCliIn(dir.Path(), args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            ++files;
        }
        EXPECT_EQ(files, 1u) << "only the picture";
    }
}

// The summary line counts the cells, the characters written and how the others were found.
TEST(TileCliTest, VerboseTellsTheCharactersSaved) {
    struct Case {
        const char* mode;
        const char* line;
    };
    // A, A, A mirrored left-right, B; then B mirrored top-bottom, both ways, top-bottom,
    // top-bottom.
    const auto pixel = [](int x, int y) -> uint32_t {
        const int cell = x / 8 + 4 * (y / 8);
        int cx = x % 8;
        int cy = y % 8;
        if (cell == 2 || cell == 5) cx = 7 - cx;
        if (cell >= 4) cy = 7 - cy;
        const int character = cell < 3 ? 0 : 2;
        return static_cast<uint32_t>(BaseCharacter(character, cx, cy));
    };
    const Case cases[] = {
        {"all", "pixmill-cli: 8 cells, 8 characters (0 repeated, 0 mirrored)\n"},
        {"unique", "pixmill-cli: 8 cells, 5 characters (3 repeated, 0 mirrored)\n"},
        {"flips", "pixmill-cli: 8 cells, 2 characters (1 repeated, 5 mirrored)\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        test::WriteFileBytes(dir.File("pic.bmp"), test::MakeBmpFile(32, 16, 4, kPalette, pixel));
        const ProcessResult run =
            RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", "gba16", "-k", "bin", "-o", "o.bin",
                                  "--tiles", c.mode, "--map", "m.bin", "--verbose"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, c.line);
    }
}

// Every cell as a character writes what it always wrote, map or not.
TEST(TileCliTest, AllWritesEveryCellAsBefore) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(5, 3, 9, true));
    for (const char* format : kCharacterFormats) {
        for (const std::string kind : {"bin", "c"}) {
            SCOPED_TRACE(std::string(format) + " " + kind);
            RunOk(dir, {"convert", "pic.bmp", "-f", format, "-k", kind, "-o", "plain." + kind,
                        "--quiet"});
            RunOk(dir, {"convert", "pic.bmp", "-f", format, "-k", kind, "-o", "all." + kind,
                        "--tiles", "all", "--map", "map." + kind, "--quiet"});
            EXPECT_EQ(ReadFileBytes(dir.File("all." + kind)),
                      ReadFileBytes(dir.File("plain." + kind)));
        }
    }
}

// --preview decodes what the run wrote, characters and map together: the preview of the
// flips run is the picture that every cell as characters gives.
TEST(TileCliTest, PreviewReadsTheMap) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(4, 3, 11, true));
    RunOk(dir, {"convert", "pic.bmp", "-f", "gba16", "-k", "c", "-o", "o.c", "--tiles", "flips",
                "--map", "m.c", "--preview", "flips.png"});
    RunOk(dir, {"convert", "pic.bmp", "-f", "gba16", "-k", "bin", "-o", "all.bin", "--preview",
                "all.png"});
    EXPECT_EQ(ReadFileBytes(dir.File("flips.png")), ReadFileBytes(dir.File("all.png")));
}

// A decode whose map names a character the data does not hold says which cell.
TEST(TileCliTest, DecodeRefusesAMapBeyondTheCharacters) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), RandomTilePicture(4, 2, 3, false));
    RunOk(dir, {"convert", "pic.bmp", "-f", "gba16", "-k", "bin", "-o", "o.bin", "--tiles",
                "unique", "--map", "m.bin", "--tile-base", "5"});
    const ProcessResult run =
        RunCliIn(dir.Path(), {"decode", "o.bin", "-f", "gba16", "-k", "bin", "--width", "32",
                              "--map", "m.bin", "-o", "d.bmp"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("m.bin: the cell at column 0, row 0 names character 5"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.bmp")));
}

}  // namespace
}  // namespace pixmill
