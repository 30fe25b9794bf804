// pixmill-cli on whole runs: data read back and converted again, pictures and masks that
// a format cannot take as they are, and the file names each command reads and writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunCliIn;
using test::TempDir;

// 16 x 8, two characters, each index in both.
void WriteFourColourPicture(const TempDir& dir, const std::string& name,
                            const std::vector<uint32_t>& palette) {
    test::WriteFileBytes(dir.File(name), test::MakeBmpFile(16, 8, 4, palette, [](int x, int y) {
                             return uint32_t(x + y) % 4;
                         }));
}

// A palette PNG that decode wrote converts back to the same data with --keep-indexes; without
// it the PNG is loaded as 24 bits, as always, which a palette format refuses.
TEST(CliRoundTripTest, PalettePngConvertsBackWithKeepIndexes) {
    TempDir dir;
    WriteFourColourPicture(dir, "pic.bmp", {0x000000, 0xFFFFFF, 0xE05000, 0x0000FF});
    const std::vector<std::vector<std::string>> runs = {
        {"convert", "pic.bmp", "-f", "gba16", "-k", "bin", "-o", "pic.bin"},
        {"decode", "pic.bin", "-f", "gba16", "-k", "bin", "--width", "16", "-o", "d.png"},
        {"convert", "d.png", "-f", "gba16", "-k", "bin", "-o", "again.bin", "--keep-indexes"},
        {"export-png", "d.png", "--keep-indexes", "-o", "e.png"},
    };
    for (const std::vector<std::string>& args : runs) {
        const ProcessResult run = RunCliIn(dir.Path(), args);
        ASSERT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("again.bin")), ReadFileBytes(dir.File("pic.bin")));
    EXPECT_EQ(ReadFileBytes(dir.File("again.pal")), ReadFileBytes(dir.File("pic.pal")));
    const ProcessResult plain =
        RunCliIn(dir.Path(), {"convert", "d.png", "-f", "gba16", "-k", "bin", "-o", "plain.bin"});
    EXPECT_EQ(plain.exitCode, 1);
    EXPECT_NE(plain.err.find("but d.png has 24"), std::string::npos) << plain.err;
}

// Converting, decoding and converting again gives the files of the first run, the FC
// palette file included: black, white and the colours of the FC's own table come back as
// the numbers they were.
TEST(CliRoundTripTest, FcDataComesBackUnchanged) {
    TempDir dir;
    WriteFourColourPicture(dir, "pic.bmp", {0x000000, 0xFFFFFF, 0xE05000, 0x000001});
    const std::vector<std::vector<std::string>> runs = {
        {"convert", "pic.bmp", "-f", "fc4", "-k", "bin", "-o", "pic.bin"},
        {"decode", "pic.bin", "-f", "fc4", "-k", "bin", "--width", "16", "-o", "back.bmp"},
        {"convert", "back.bmp", "-f", "fc4", "-k", "bin", "-o", "again.bin"},
    };
    for (const std::vector<std::string>& args : runs) {
        const ProcessResult run = RunCliIn(dir.Path(), args);
        ASSERT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("again.dat")), ReadFileBytes(dir.File("pic.dat")));
    EXPECT_EQ(ReadFileBytes(dir.File("again.bin")), ReadFileBytes(dir.File("pic.bin")));
    EXPECT_EQ(ReadFileBytes(dir.File("pic.dat"))[0], 0x0F);
}

std::string ReadmeText() {
    std::ifstream file(test::SampleDir().parent_path() / "README.md");
    std::stringstream readme;
    readme << file.rdbuf();
    return readme.str();
}

// A command line of the README with "pixmill-cli " turned into the program under test.
std::string WithProgramPath(std::string script) {
    const std::string program = std::string("'") + PIXMILL_CLI_PATH + "' ";
    for (size_t at = script.find("pixmill-cli "); at != std::string::npos;
         at = script.find("pixmill-cli ", at + program.size())) {
        script.replace(at, 12, program);
    }
    return script;
}

// The README's shell block that follows the first line holding `after`.
std::string ReadmeBlockAfter(const std::string& after) {
    const std::string text = ReadmeText();
    const size_t mark = text.find(after);
    const size_t open = text.find("```sh\n", mark);
    const size_t close = text.find("```\n", open + 6);
    if (mark == std::string::npos || open == std::string::npos || close == std::string::npos) {
        ADD_FAILURE() << "README.md has no shell block after \"" << after << "\"";
        return {};
    }
    return WithProgramPath(text.substr(open + 6, close - open - 6));
}

ProcessResult Shell(const TempDir& dir, const std::string& script) {
    return test::RunProcess({"/bin/sh", "-c", script}, dir.Path());
}

// Several palette pictures in one program: the README's translation units compile and
// link, each picture's palette and characters under their own names.
TEST(CliRoundTripTest, ReadmeExampleOfSeveralPalettePicturesLinks) {
    TempDir dir;
    WriteFourColourPicture(dir, "a.bmp", {0x000000, 0xFFFFFF, 0xE05000, 0x0000FF});
    WriteFourColourPicture(dir, "b.bmp", {0xFFFFFF, 0x000000, 0x0000FF, 0xE05000});
    const ProcessResult example = Shell(dir, ReadmeBlockAfter("renames the palette"));
    ASSERT_EQ(example.exitCode, 0) << example.err;
    const std::string main =
        "extern unsigned char a_Palet[4], b_Palet[4], a[32], b[32];\n"
        "int main(void) { return a_Palet[0] == 0x0F && b_Palet[0] == 0x30 && a[0] == b[0] ? 0 : "
        "1; }\n";
    test::WriteFileBytes(dir.File("main.c"), {main.begin(), main.end()});
    const ProcessResult linked =
        Shell(dir, "cc -Werror a-data.o b-data.o main.c -o both && ./both");
    EXPECT_EQ(linked.exitCode, 0) << linked.err;
}

// Two direct-colour pictures through standard output into one C file that compiles.
TEST(CliRoundTripTest, ReadmeExampleOfOneFileCompiles) {
    TempDir dir;
    for (const char* name : {"a.bmp", "b.bmp"}) {
        test::WriteFileBytes(dir.File(name), test::MakeBmpFile(4, 2, 24, {}, [](int x, int y) {
                                 return uint32_t(x * 0x400000 + y * 0x80);
                             }));
    }
    const std::string command =
        "for f in a b; do pixmill-cli convert $f.bmp -f gba32768 -k c -o -; "
        "done > all.c";
    ASSERT_NE(ReadmeText().find(command), std::string::npos);
    const std::string script = WithProgramPath(command);
    const ProcessResult example = Shell(dir, script);
    ASSERT_EQ(example.exitCode, 0) << example.err;
    const ProcessResult compiled = Shell(dir, "cc -Werror -c all.c -o all.o");
    EXPECT_EQ(compiled.exitCode, 0) << compiled.err;
}

// An output named for a type the command does not write is a usage error, and nothing is
// written; the types it writes, and names without an extension, are taken.
TEST(CliRoundTripTest, OutputExtensionsTheCommandDoesNotWriteAreUsageErrors) {
    TempDir dir;
    WriteFourColourPicture(dir, "pic.bmp", {0x000000, 0xFFFFFF, 0xE05000, 0x0000FF});
    ASSERT_EQ(
        RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", "fc4", "-k", "bin", "-o", "pic.bin"})
            .exitCode,
        0);
    const std::vector<std::string> decode = {"decode", "pic.bin", "-f",      "fc4",
                                             "-k",     "bin",     "--width", "16"};
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string written;  // the file the run makes, when it succeeds
    };
    const std::vector<Case> cases = {
        {{"export-png", "pic.bmp", "-o", "e.bmp"}, 2, ""},
        {{"export-png", "pic.bmp", "-o", "e.gif"}, 2, ""},
        {{"export-png", "pic.bmp", "-o", "e.PNG"}, 0, "e.PNG"},
        {{"export-png", "pic.bmp", "-o", "plain"}, 0, "plain"},
        {{"decode", "-o", "x.gif"}, 2, ""},
        {{"decode", "-o", "x.bmp.txt"}, 2, ""},
        {{"decode", "-o", "x.BMP"}, 0, "x.BMP"},
        {{"decode", "-o", "x.png"}, 0, "x.png"},
        {{"decode", "-o", "sub.d/plain"}, 0, "sub.d/plain"},
    };
    std::filesystem::create_directory(dir.Path() / "sub.d");
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        if (args[0] == "decode") args.insert(args.begin() + 1, decode.begin() + 1, decode.end());
        const ProcessResult run = RunCliIn(dir.Path(), args);
        EXPECT_EQ(run.exitCode, c.exitCode) << args.back() << ": " << run.err;
        if (c.exitCode == 2) {
            EXPECT_NE(run.err.find("cannot write " + args.back()), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists(dir.Path() / args.back()));
        } else {
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / c.written)) << c.written;
        }
    }
}

// A picture whose name ends in neither .bmp nor .png is taken for what its first bytes
// show: a file without an extension, and a FIFO that can be read only once.
TEST(CliRoundTripTest, InputNamedForNeitherTypeIsRecognisedByItsFirstBytes) {
    TempDir dir;
    WriteFourColourPicture(dir, "pic.bmp", {0x000000, 0xFFFFFF, 0xE05000, 0x0000FF});
    ASSERT_EQ(RunCliIn(dir.Path(), {"export-png", "pic.bmp", "-o", "pic.png"}).exitCode, 0);
    ASSERT_EQ(
        RunCliIn(dir.Path(), {"convert", "pic.bmp", "-f", "gba32768", "-k", "bin", "-o", "bmp.bin"})
            .exitCode,
        0);
    std::filesystem::copy_file(dir.File("pic.png"), dir.File("png-picture"));
    std::filesystem::copy_file(dir.File("pic.bmp"), dir.File("bmp-picture.data"));
    for (const char* input : {"png-picture", "bmp-picture.data"}) {
        const ProcessResult run = RunCliIn(dir.Path(), {"convert", input, "-f", "gba32768", "-k",
                                                        "bin", "-o", "out.bin", "--force"});
        ASSERT_EQ(run.exitCode, 0) << input << ": " << run.err;
        EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), ReadFileBytes(dir.File("bmp.bin"))) << input;
    }
    const std::string program = std::string("'") + PIXMILL_CLI_PATH + "'";
    const ProcessResult piped = Shell(dir, "mkfifo pipe && { cat pic.png > pipe & } && " + program +
                                               " convert pipe -f gba32768 -k bin -o fifo.bin");
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_EQ(ReadFileBytes(dir.File("fifo.bin")), ReadFileBytes(dir.File("bmp.bin")));
}

}  // namespace
}  // namespace pixmill
