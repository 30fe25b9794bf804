// pixmill-cli batch: entries run together give the files of the same conversions run one
// by one, files two entries would share are refused before anything runs, and a failure
// or a signal stops the run cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::ReadFileText;
using test::RunCliIn;
using test::TempDir;

// Writes the characters byte for byte with nothing added, so every manifest line the callers build
// ends in its own '\n'.
void WriteText(const std::string& path, const std::string& text) {
    test::WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> Picture(int width, int height, int bits, int seed) {
    return test::MakeSeededBmpFile(width, height, bits, seed);
}

using Files = test::FolderFiles;
using test::FilesInFolder;

// One conversion as convert's arguments (after INPUT) and as a manifest entry.
struct Conversion {
    // A file name in the temporary folder; both the single runs and the manifest refer to it as
    // "../" plus this name.
    std::string input;
    std::vector<std::string> args;
    // TOML lines for the same conversion, without the [[convert]] header and input line that the
    // loop adds; formats and kinds may be given as names or as numbers, as the second conversion
    // shows.
    std::string entry;
};

// The entries run on two workers write the bytes the same conversions write one by one:
// side files, plane files, masks, edits, fitting, data names and maps included.
TEST(BatchCliTest, EntriesWriteWhatSingleConversionsWrite) {
    TempDir dir;
    // Four pictures p0 to p3, of 32x16, 40x24, 48x32 and 56x40 pixels, with even indexes at 4 bits
    // and odd ones at 24 bits.
    for (int i = 0; i < 4; ++i) {
        test::WriteFileBytes(dir.File("p" + std::to_string(i) + ".bmp"),
                             Picture(32 + 8 * i, 16 + 8 * i, i % 2 == 0 ? 4 : 24, i));
    }
    // Eight conversions that reuse p0 and p1. The mask of the fifth names p3 as "../p3.bmp", and
    // the seventh adds a map file and --quiet, which has no manifest counterpart.
    const std::vector<Conversion> conversions = {
        {"p0.bmp",
         {"-f", "fc4", "-k", "bin", "-o", "a.bin"},
         "format = 'fc4'\nkind = 'bin'\noutput = 'a.bin'"},
        {"p1.bmp",
         {"-f", "gba32768", "-k", "c", "-o", "b.c", "--name", "bee"},
         "format = 7\nkind = 1\noutput = 'b.c'\nname = 'bee'"},
        {"p2.bmp",
         {"-f", "ps2-16", "-k", "bin", "-o", "c.bin"},
         "format = 'ps2-16'\nkind = 0\noutput = 'c.bin'"},
        {"p3.bmp",
         {"-f", "mz2200-8", "-k", "mzt", "-o", "d.mzt", "--edit", "dither8"},
         "format = 'mz2200-8'\nkind = 'mzt'\noutput = 'd.mzt'\nedits = ['dither8']"},
        {"p1.bmp",
         {"-f", "ps2-full", "-k", "c", "-o", "e.c", "--mask", "../p3.bmp", "--edit",
          "width-double"},
         "format = 'ps2-full'\nkind = 'c'\noutput = 'e.c'\nmask = '../p3.bmp'\n"
         "edits = ['width-double']"},
        {"p1.bmp",
         {"-f", "gba16", "-k", "bin", "-o", "g.bin", "--fit", "--dither", "atkinson", "--colors",
          "8"},
         "format = 'gba16'\nkind = 'bin'\noutput = 'g.bin'\nfit = true\ndither = 'atkinson'\n"
         "colors = 8"},
        {"p2.bmp",
         {"-f", "gb4", "-k", "bin", "-o", "h.bin", "--tiles", "flips", "--map", "h.map",
          "--palette-bank", "2", "--quiet"},
         "format = 'gb4'\nkind = 'bin'\noutput = 'h.bin'\ntiles = 'flips'\nmap = 'h.map'\n"
         "palette_bank = 2"},
        {"p0.bmp",
         {"-f", "mz2200-1-16x2", "-k", "asm", "-o", "f.asm"},
         "format = 'mz2200-1-16x2'\nkind = 'asm'\noutput = 'f.asm'"},
    };
    // "one" receives the conversions run singly; "all" holds the manifest and the batch's files.
    // The two folders are compared at the end.
    std::filesystem::create_directory(dir.File("one"));
    std::filesystem::create_directory(dir.File("all"));
    std::string manifest;
    for (const Conversion& conversion : conversions) {
        std::vector<std::string> args = {"convert", "../" + conversion.input};
        args.insert(args.end(), conversion.args.begin(), conversion.args.end());
        // Each single convert runs with "one" as its working folder, so its outputs and side files
        // land there.
        const ProcessResult single = RunCliIn(dir.File("one"), args);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        // The manifest uses "../" too: it sits in "all", a sibling of "one", so the same relative
        // input reaches the same picture from either folder.
        manifest +=
            "[[convert]]\ninput = '../" + conversion.input + "'\n" + conversion.entry + "\n";
    }
    // The manifest's paths are relative to its folder; the batch runs from another.
    WriteText(dir.File("all/m.toml"), manifest);
    // The batch runs from the temporary folder itself. Matching folders therefore show that
    // outputs are resolved against the manifest's folder, not the working folder.
    const ProcessResult batch = RunCliIn(dir.Path(), {"batch", "all/m.toml", "-j", "2"});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    Files all = FilesInFolder(dir.File("all"));
    // The manifest is the only file in "all" with no counterpart among the single runs' files.
    all.erase("m.toml");
    // Pins the count, so that both folders missing the same file cannot pass the equality check
    // below.
    EXPECT_EQ(all.size(), 17u);
    EXPECT_EQ(all, FilesInFolder(dir.File("one")));
}

// A picture that gba16 stores exactly: no warnings.
std::vector<uint8_t> ExactPicture() {
    // A 16x8 picture at 4 bits with four colours; the index (x + y) % 4 cycles them along the
    // diagonals.
    return test::MakeBmpFile(16, 8, 4, {0, 0xFFFFFF, 0xFF0000, 0x0000FF},
                             [](int x, int y) { return uint32_t(x + y) % 4; });
}

std::string Entry(const std::string& input, const std::string& output,
                  const std::string& format = "gba16", const std::string& kind = "bin") {
    return "[[convert]]\ninput = '" + input + "'\noutput = '" + output + "'\nformat = '" + format +
           "'\nkind = '" + kind + "'\n";
}

struct CollisionCase {
    // Serves as the instantiation's name through the generator at the end of
    // INSTANTIATE_TEST_SUITE_P, so each case needs a distinct identifier here.
    const char* what;
    std::string manifest;
    const char* message;  // after "pixmill-cli: m.toml:LINE: entry N (INPUT): "
};

class BatchCollisionTest : public testing::TestWithParam<CollisionCase> {};

// Two entries that would write one file, or one that reads what another writes, are
// refused before anything runs, however the file is named.
TEST_P(BatchCollisionTest, IsRefusedBeforeAnythingRuns) {
    TempDir dir;
    test::WriteFileBytes(dir.File("a.bmp"), Picture(16, 8, 4, 1));
    std::filesystem::create_directory(dir.File("sub"));
    // link.c is a symbolic link to sub/link-target.c, which does not exist yet; the batch must
    // still see it as the file another entry writes.
    std::filesystem::create_symlink("sub/link-target.c", dir.File("link.c"));
    test::WriteFileBytes(dir.File("old.c"), {'o', 'l', 'd'});
    // old.c and hard.c become two names of one file for the HardLinks case.
    std::filesystem::create_hard_link(dir.File("old.c"), dir.File("hard.c"));
    WriteText(dir.File("m.toml"), GetParam().manifest);
    // Takes a snapshot of every file and its bytes, so the final comparison shows that a refusal
    // creates, changes and removes nothing, links included.
    const auto before = FilesInFolder(dir.Path());
    const ProcessResult run = RunCliIn(dir.Path(), {"batch", "m.toml"});
    // Status 2 marks a refused manifest, unlike the status 1 of a failed conversion in the
    // keep-going test.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, std::string("pixmill-cli: ") + GetParam().message + "\n");
    EXPECT_EQ(FilesInFolder(dir.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCollisionTest,
    testing::Values(
        CollisionCase{"SameOutput",
                      Entry("a.bmp", "x.c", "fc4", "c") + Entry("a.bmp", "x.c", "gba16", "c"),
                      "m.toml:6: entry 2 (a.bmp): writes x.c, which entry 1 (a.bmp) writes; "
                      "give each entry files of its own"},
        CollisionCase{
            "SpelledAnotherWay",
            Entry("a.bmp", "sub/x.c", "fc4", "c") + Entry("a.bmp", "./sub/../sub/x.c", "fc4", "c"),
            "m.toml:6: entry 2 (a.bmp): writes ./sub/../sub/x.c, which entry 1 (a.bmp) "
            "writes; give each entry files of its own"},
        CollisionCase{
            "SideFileOfAnother",
            Entry("a.bmp", "pic.bin", "fc4", "bin") + Entry("a.bmp", "pic.dat", "gba16", "c"),
            "m.toml:6: entry 2 (a.bmp): writes pic.dat, which entry 1 (a.bmp) writes; "
            "give each entry files of its own"},
        CollisionCase{
            "LinkToAnotherOutput",
            Entry("a.bmp", "sub/link-target.c", "fc4", "c") + Entry("a.bmp", "link.c", "fc4", "c"),
            "m.toml:6: entry 2 (a.bmp): writes link.c, which entry 1 (a.bmp) writes; "
            "give each entry files of its own"},
        CollisionCase{"HardLinks",
                      Entry("a.bmp", "old.c", "fc4", "c") + Entry("a.bmp", "hard.c", "fc4", "c"),
                      "m.toml:6: entry 2 (a.bmp): writes hard.c, which entry 1 (a.bmp) writes; "
                      "give each entry files of its own"},
        CollisionCase{"MapOfAnother",
                      Entry("a.bmp", "x.bin", "gb4", "bin") + "tiles = 'unique'\nmap = 'y.map'\n" +
                          Entry("a.bmp", "y.atr", "gba16", "c"),
                      "m.toml:8: entry 2 (a.bmp): writes y.atr, which entry 1 (a.bmp) writes; "
                      "give each entry files of its own"},
        CollisionCase{"ReadsAnothersOutput",
                      Entry("a.bmp", "b.bmp", "gba16", "c") + Entry("b.bmp", "b.c", "gba16", "c"),
                      "m.toml:6: entry 2 (b.bmp): reads b.bmp, which entry 1 (a.bmp) writes; "
                      "give each entry files of its own"},
        CollisionCase{"StandardOutput", Entry("a.bmp", "-", "fc4", "c"),
                      "m.toml:1: entry 1 (a.bmp): standard output cannot be the output of a "
                      "batch entry"},
        CollisionCase{"WhatConvertRefuses",
                      Entry("a.bmp", "o.c", "fc4", "c") + Entry("a.bmp", "p.c", "fc4", "asm"),
                      "m.toml:6: entry 2 (a.bmp): format fc4 has no file kind 'asm'; its kinds are "
                      "0 (BIN), 1 (C)"}),
    [](const testing::TestParamInfo<CollisionCase>& info) { return std::string(info.param.what); });

// Entry 2 fails (its picture is missing). Without --keep-going the failure stops the run:
// on one worker entry 3 never starts; with it, entry 3 is converted. Either way the one
// line names the entry and the status is 1.
TEST(BatchCliTest, AFailureStopsTheRestUnlessKeepGoing) {
    // One worker makes the order certain: entry 3 can only start after entry 2 has failed, so its
    // absence without --keep-going is not a matter of timing.
    for (const bool keepGoing : {false, true}) {
        TempDir dir;
        test::WriteFileBytes(dir.File("a.bmp"), ExactPicture());
        WriteText(dir.File("m.toml"), Entry("a.bmp", "1.bin") + Entry("missing.bmp", "2.bin") +
                                          Entry("a.bmp", "3.bin"));
        // A depfile is requested so the test can show that a failed batch writes none.
        std::vector<std::string> args = {"batch", "m.toml", "-j", "1", "--depfile", "m.d"};
        if (keepGoing) args.push_back("--keep-going");
        const ProcessResult run = RunCliIn(dir.Path(), args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(
            run.err.starts_with("pixmill-cli: entry 2 (missing.bmp): cannot open missing.bmp"))
            << run.err;
        // Exactly one newline: the failure message is the only thing on standard error, in both
        // modes.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Entry 1 finished before the failure, and its output is kept either way.
        EXPECT_TRUE(std::filesystem::exists(dir.File("1.bin")));
        EXPECT_EQ(std::filesystem::exists(dir.File("3.bin")), keepGoing);
        EXPECT_FALSE(std::filesystem::exists(dir.File("m.d")));
    }
}

// SIGINT while entry 2 of three converts on one worker: entry 1's files stay, complete;
// entry 2 leaves no temporary, entry 3 never starts, and the status is 130.
TEST(BatchCliTest, InterruptKeepsEarlierFilesAndLeavesNoTemporary) {
    TempDir dir;
    test::WriteFileBytes(dir.File("small.bmp"), ExactPicture());
    // A 4096x4096 picture keeps entry 2 busy long enough for the signal to arrive while it writes.
    test::WriteFileBytes(dir.File("big.bmp"), Picture(4096, 4096, 4, 2));
    WriteText(dir.File("m.toml"), Entry("small.bmp", "1.c", "gba16", "c") +
                                      Entry("big.bmp", "2.c", "gba16", "c") +
                                      Entry("small.bmp", "3.c", "gba16", "c"));
    // A single convert with entry 1's options gives the bytes that entry 1's file must still hold
    // after the interrupt.
    ASSERT_EQ(
        RunCliIn(dir.Path(), {"convert", "small.bmp", "-f", "gba16", "-k", "c", "-o", "one.c"})
            .exitCode,
        0);
    test::BackgroundCli cli({"batch", dir.File("m.toml"), "-j", "1"}, dir.File("err.txt"));
    // Entry 2 is writing once its temporary exists.
    bool writing = false;
    // Polls every millisecond for a name starting with ".2.c.", the temporary file entry 2 writes
    // into.
    while (!writing) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            writing = writing || entry.path().filename().string().starts_with(".2.c.");
        }
        if (!writing) usleep(1000);
    }
    cli.Signal(SIGINT);
    // 130 is 128 plus SIGINT's number 2, the status shells report for a program ended by that
    // signal.
    EXPECT_EQ(cli.Wait(), 130);
    EXPECT_EQ(ReadFileText(dir.File("err.txt")),
              "pixmill-cli: interrupted; 1 of 3 entries were converted\n");
    Files files = FilesInFolder(dir.Path());
    EXPECT_EQ(files.at("1.c"), files.at("one.c"));
    // Any other name, such as 2.c, 3.c or a leftover ".2.c." temporary file, fails here.
    for (const auto& [name, bytes] : files) {
        EXPECT_TRUE(name == "1.c" || name == "one.c" || name.ends_with(".bmp") ||
                    name == "m.toml" || name == "err.txt")
            << name;
    }
}

// The dependency file of a batch names every entry's files and the manifest.
TEST(BatchCliTest, DepfileNamesEveryEntrysFilesAndTheManifest) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("gfx"));
    test::WriteFileBytes(dir.File("gfx/a.bmp"), Picture(16, 8, 4, 1));
    // The manifest sits in gfx/, so its input, output and mask names resolve there. The mask line
    // belongs to the second entry's table, because it follows that entry.
    WriteText(dir.File("gfx/m.toml"), "[defaults]\nformat = 'fc4'\nkind = 'bin'\n" +
                                          Entry("a.bmp", "a.bin", "fc4", "bin") +
                                          Entry("a.bmp", "b.c", "gba16", "c") + "mask = 'a.bmp'\n");
    // Nothing fails here, so --keep-going changes nothing and the run must succeed.
    const ProcessResult run =
        RunCliIn(dir.Path(), {"batch", "gfx/m.toml", "--depfile", "m.d", "--keep-going"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Targets come before the colon and inputs after, as paths relative to the working folder.
    // a.dat is the fc4 binary's side file, and a.bmp is listed once although both entries read it
    // and the second also takes it as its mask.
    EXPECT_EQ(ReadFileText(dir.File("m.d")), "gfx/a.bin gfx/a.dat gfx/b.c: gfx/m.toml gfx/a.bmp\n");
}

}  // namespace
}  // namespace pixmill
