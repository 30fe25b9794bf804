// pixmill-cli on whole runs: data read back and converted again, pictures and masks that
// a format cannot take as they are, and the file names each command reads and writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileBytes;
using test::TempDir;

// Runs pixmill-cli in `dir` with the arguments.
ProcessResult Cli(const TempDir& dir, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PIXMILL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv, dir.Path());
}

// 16 x 8, two characters, each index in both.
void WriteFourColourPicture(const TempDir& dir, const std::string& name,
                            const std::vector<uint32_t>& palette) {
    test::WriteFileBytes(dir.File(name), test::MakeBmpFile(16, 8, 4, palette, [](int x, int y) {
                             return uint32_t(x + y) % 4;
                         }));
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
        const ProcessResult run = Cli(dir, args);
        ASSERT_EQ(run.exitCode, 0) << args[0] << ": " << run.err;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("again.dat")), ReadFileBytes(dir.File("pic.dat")));
    EXPECT_EQ(ReadFileBytes(dir.File("again.bin")), ReadFileBytes(dir.File("pic.bin")));
    EXPECT_EQ(ReadFileBytes(dir.File("pic.dat"))[0], 0x0F);
}

}  // namespace
}  // namespace pixmill
