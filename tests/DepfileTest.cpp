// Dependency files: names escaped as Make and Ninja read them, checked with both tools, and
// what each command names in its file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Depfile.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill::cli {
namespace {

using test::ProcessResult;
using test::ReadFileText;
using test::RunCliIn;
using test::TempDir;

// One escaping check: the raw path given to EscapeDependencyPath and the exact text it must
// produce.
struct EscapeCase {
    const char* path;
    const char* escaped;
};

class DepfileEscapeTest : public testing::TestWithParam<EscapeCase> {};

// Each case must succeed and match byte for byte; a case the escaper refuses stops at the ASSERT
// rather than at the comparison.
TEST_P(DepfileEscapeTest, EscapesWhatBothToolsReadSpecially) {
    std::string escaped;
    ASSERT_TRUE(EscapeDependencyPath(GetParam().path, escaped));
    EXPECT_EQ(escaped, GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DepfileEscapeTest,
    testing::Values(EscapeCase{"gfx/a.png", "gfx/a.png"}, EscapeCase{"my pic.png", "my\\ pic.png"},
                    EscapeCase{"a#1.bmp", "a\\#1.bmp"}, EscapeCase{"cost$5.c", "cost$$5.c"},
                    EscapeCase{"c:d.bin", "c\\:d.bin"}, EscapeCase{"a\\b.c", "a\\b.c"},
                    EscapeCase{"a\\ b.c", "a\\\\\\ b.c"}, EscapeCase{"50%.c", "50%.c"}));

// A newline, a tab or a trailing backslash has no escaped form here, so the call fails and its
// message must carry "cannot name"; the path is streamed on failure to show which case broke.
TEST(DepfileTest, NamesNoRuleCanHoldAreRefused) {
    for (const char* path : {"a\nb.c", "tab\there.c", "end\\"}) {
        std::string escaped;
        const Status status = EscapeDependencyPath(path, escaped);
        EXPECT_FALSE(status) << path;
        EXPECT_NE(status.message.find("cannot name"), std::string::npos) << status.message;
    }
}

// "-" and the empty string are dropped from the targets, so only out.c remains, and a target list
// left with nothing fails. With 40-character names the second no longer fits after "t: " and the
// first, so the list breaks with " \" and a newline and goes on indented one space, while the
// short "z" stays on that line.
TEST(DepfileTest, RuleFoldsLongListsAndLeavesStandardOutputOut) {
    std::string rule;
    ASSERT_TRUE(DependencyRule({"-", "out.c", ""}, {"a.png"}, rule));
    EXPECT_EQ(rule, "out.c: a.png\n");
    const std::string longName(40, 'x');
    ASSERT_TRUE(DependencyRule({"t"}, {longName, longName, "z"}, rule));
    EXPECT_EQ(rule, "t: " + longName + " \\\n " + longName + " z\n");
    EXPECT_FALSE(DependencyRule({"-"}, {"a.png"}, rule));
}

// Files whose names hold every character the tools treat specially.
constexpr const char* kInput = "in put#1$ a:b.bmp";
constexpr const char* kOutput = "out put#1$.c";

// Writes a 16 x 8, 4-bit picture with a four-entry colour table under kInput, each pixel's index
// being (x + y) % 4.
void WriteInput(const TempDir& dir) {
    test::WriteFileBytes(dir.File(kInput),
                         test::MakeBmpFile(16, 8, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF},
                                           [](int x, int y) { return uint32_t(x + y) % 4; }));
}

// Arguments for a C-source gba16 conversion of kInput into kOutput that also writes its dependency
// file at the given path.
std::vector<std::string> ConvertArgs(const std::string& depfile) {
    return {"convert", kInput, "-f", "gba16", "-k", "c", "-o", kOutput, "--depfile", depfile};
}

// Ninja reads the file as its deps: "ninja -t deps" lists the picture, a second build has
// no work, and touching the picture makes the conversion run again.
TEST(DepfileTest, NinjaReadsTheNamesBack) {
    TempDir dir;
    WriteInput(dir);
    // The names are spelled twice: inside the single-quoted shell command each $ is written $$ for
    // Ninja, and in the build line Ninja's own "$ " escapes the space. deps = gcc makes Ninja take
    // the depfile into its own log, which "-t deps" prints with each dependency indented four
    // spaces.
    const std::string ninja =
        "rule pixmill\n  command = '" + std::string(PIXMILL_CLI_PATH) +
        "' convert 'in put#1$$ a:b.bmp' -f gba16 -k c -o 'out put#1$$.c' --depfile out.d\n"
        "  depfile = out.d\n  deps = gcc\n"
        "build out$ put#1$$.c: pixmill\n";
    test::WriteFileBytes(dir.File("build.ninja"), std::vector<uint8_t>(ninja.begin(), ninja.end()));
    const std::vector<std::string> build = {"/usr/bin/ninja"};
    ASSERT_EQ(test::RunProcess(build, dir.Path()).exitCode, 0);
    const ProcessResult deps = test::RunProcess({"/usr/bin/ninja", "-t", "deps"}, dir.Path());
    EXPECT_NE(deps.out.find("\n    in put#1$ a:b.bmp\n"), std::string::npos) << deps.out;
    // A second run right away must find nothing newer than the output.
    EXPECT_NE(test::RunProcess(build, dir.Path()).out.find("no work to do"), std::string::npos);
    // The picture is dated two seconds past the output so it counts as newer even where file times
    // are coarse.
    std::filesystem::last_write_time(
        dir.File(kInput),
        std::filesystem::last_write_time(dir.File(kOutput)) + std::chrono::seconds(2));
    // "[1/1]" shows the single edge ran again.
    EXPECT_NE(test::RunProcess(build, dir.Path()).out.find("[1/1]"), std::string::npos);
}

// Make includes the file: up to date after the run, out of date once the picture is newer.
TEST(DepfileTest, MakeReadsTheNamesBack) {
    TempDir dir;
    WriteInput(dir);
    // The depfile must hold the forms the escape cases check: backslash before space, # and :, and
    // $ doubled.
    ASSERT_EQ(RunCliIn(dir.Path(), ConvertArgs("out.d")).exitCode, 0);
    EXPECT_EQ(ReadFileText(dir.File("out.d")), "out\\ put\\#1$$.c: in\\ put\\#1$$\\ a\\:b.bmp\n");
    // The Makefile gives the target a recipe but its prerequisite comes only from the included
    // depfile, so make -q's verdict depends on the names being read back correctly.
    const std::string makefile = "out\\ put\\#1$$.c:\n\t@echo convert\ninclude out.d\n";
    test::WriteFileBytes(dir.File("Makefile"),
                         std::vector<uint8_t>(makefile.begin(), makefile.end()));
    const std::vector<std::string> question = {"/usr/bin/make", "-q"};
    // make -q exits 0 when the target is up to date and 1 when it would be remade.
    EXPECT_EQ(test::RunProcess(question, dir.Path()).exitCode, 0);
    std::filesystem::last_write_time(
        dir.File(kInput),
        std::filesystem::last_write_time(dir.File(kOutput)) + std::chrono::seconds(2));
    EXPECT_EQ(test::RunProcess(question, dir.Path()).exitCode, 1);
}

// One command run: a name used as the test name, its arguments without --depfile, and the depfile
// text it must write.
struct CommandCase {
    const char* what;
    std::vector<std::string> args;
    const char* depfile;
};

class DepfileCommandTest : public testing::TestWithParam<CommandCase> {};

// Each command names what it wrote (side files first) and what it read, written only once
// it has succeeded.
TEST_P(DepfileCommandTest, NamesTheFilesWrittenAndRead) {
    TempDir dir;
    const std::vector<uint8_t> picture = test::MakeBmpFile(
        16, 8, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF}, [](int x, int y) { return uint32_t(x * y) % 4; });
    test::WriteFileBytes(dir.File("pic.bmp"), picture);
    test::WriteFileBytes(dir.File("m.bmp"), picture);
    std::filesystem::create_directory(dir.File("sub"));
    // The two setup conversions lay down what the decode cases read: a ps2-16 binary with its two
    // palette files beside it, and a gb4 tile set with its map and side files under sub.
    ASSERT_EQ(
        RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", "ps2-16", "-k", "bin", "-o", "sub/s.bin"})
            .exitCode,
        0);
    ASSERT_EQ(RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", "gb4", "-k", "bin", "-o",
                                    "sub/t.bin", "--tiles", "unique", "--map", "sub/t.map"})
                  .exitCode,
              0);
    std::vector<std::string> args = GetParam().args;
    // --depfile is appended last, so every case shares the same spelling of it.
    args.insert(args.end(), {"--depfile", "d.d"});
    const ProcessResult run = RunCliIn(dir.Path(), args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFileText(dir.File("d.d")), GetParam().depfile);
}

// Where side files are written they follow the file named by -o; for mz2200-8 the named p.mzt is
// not a target, only its three plane files are. A mask follows the picture, and in the decode
// cases the palette files come before the data file.
INSTANTIATE_TEST_SUITE_P(
    Commands, DepfileCommandTest,
    testing::Values(
        CommandCase{"ConvertWithSideFilesAndMask",
                    {"convert", "pic.bmp", "--mask", "m.bmp", "-f", "fc4", "-k", "bin", "-o",
                     "o.bin", "--quiet"},
                    "o.bin o.dat: pic.bmp m.bmp\n"},
        CommandCase{"ConvertPlaneFiles",
                    {"convert", "pic.bmp", "-f", "mz2200-8", "-k", "mzt", "-o", "p.mzt"},
                    "pB.mzt pR.mzt pG.mzt: pic.bmp\n"},
        CommandCase{"ConvertWithMapAndAttributes",
                    {"convert", "pic.bmp", "-f", "gb4", "-k", "bin", "-o", "o.bin", "--tiles",
                     "flips", "--map", "o.map", "--quiet"},
                    "o.bin o.pal o.map o.atr: pic.bmp\n"},
        CommandCase{"ConvertWithCMap",
                    {"convert", "pic.bmp", "-f", "gb4", "-k", "c", "-o", "o.c", "--tiles", "unique",
                     "--map", "o-map.c", "--quiet"},
                    "o.c o-map.c: pic.bmp\n"},
        CommandCase{"DecodeReadsTheMap",
                    {"decode", "sub/t.bin", "-f", "gb4", "-k", "bin", "--width", "16", "--map",
                     "sub/t.map", "-o", "back.png"},
                    "back.png: sub/t.pal sub/t.bin sub/t.map sub/t.atr\n"},
        CommandCase{"ExportPng", {"export-png", "pic.bmp", "-o", "e.png"}, "e.png: pic.bmp\n"},
        CommandCase{"ExportPngWithPreviewAndDiagnose",
                    {"export-png", "pic.bmp", "--mask", "m.bmp", "--fit", "gba16", "-o", "e.png",
                     "--preview", "p.png", "--diagnose", "g.png"},
                    "e.png p.png g.png: pic.bmp m.bmp\n"},
        CommandCase{
            "DecodeReadsBothPalettes",
            {"decode", "sub/s.bin", "-f", "ps2-16", "-k", "bin", "--width", "16", "-o", "back.png"},
            "back.png: sub/s.p16 sub/s.p32 sub/s.bin\n"}),
    [](const testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.what); });

// The first run fails on a missing input with exit code 1 and leaves no depfile; the second names
// o.dat, which an fc4 bin conversion writes beside o.bin, so the run is refused with exit code 2
// before o.bin is written.
TEST(DepfileTest, AFailedRunWritesNoneAndADepfileThatIsAnOutputIsRefused) {
    TempDir dir;
    const ProcessResult failed = RunCliIn(dir.Path(), {"convert", "missing.bmp", "-f", "fc4", "-k",
                                                       "c", "-o", "o.c", "--depfile", "d.d"});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.File("d.d")));
    WriteInput(dir);
    const ProcessResult same = RunCliIn(dir.Path(), {"convert", kInput, "-f", "fc4", "-k", "bin",
                                                     "-o", "o.bin", "--depfile", "o.dat"});
    EXPECT_EQ(same.exitCode, 2);
    EXPECT_EQ(same.err, "pixmill-cli: the dependency file o.dat is also an output of the run\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("o.bin")));
}

}  // namespace
}  // namespace pixmill::cli
