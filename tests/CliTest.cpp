#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "FaultFixture.h"
#include "PngFixture.h"
#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::BackgroundCli;
using test::ReadFileBytes;
using test::ReadFileText;
using test::TempDir;

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& arg) {
    std::string quoted = "'";
    for (char c : arg) {
        quoted += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs pixmill-cli with the arguments; stdout is captured through a pipe, stderr in a file.
CliResult RunCli(const std::vector<std::string>& args) {
    TempDir scratch;
    const std::string errFile = scratch.File("stderr.txt");
    std::string command = Quote(PIXMILL_CLI_PATH);
    for (const std::string& arg : args) {
        command += " " + Quote(arg);
    }
    command += " 2>" + Quote(errFile);
    CliResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return result;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        result.out.append(buffer, n);
    }
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = ReadFileText(errFile);
    return result;
}

std::string Sample(const char* name) {
    return (test::SampleDir() / name).string();
}

TEST(CliTest, ConvertsTheSampleToFcSourceAndBinary) {
    TempDir dir;
    const CliResult c =
        RunCli({"convert", Sample("sample.bmp"), "-f", "0", "-k", "1", "-o", dir.File("pic.c")});
    EXPECT_EQ(c.exitCode, 0) << c.err;
    // The sample's colours are not all in the FC palette: one warning says so.
    EXPECT_EQ(c.err,
              "pixmill-cli: warning: 2 of the picture's colours have no exact match in the FC "
              "palette (largest difference: 54)\n");
    EXPECT_TRUE(
        ReadFileText(dir.File("pic.c")).starts_with("// FC 4 Color picture data\n// sample\n"));

    const CliResult bin = RunCli(
        {"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "bin", "-o", dir.File("pic.bin")});
    EXPECT_EQ(bin.exitCode, 0) << bin.err;
    EXPECT_EQ(ReadFileBytes(dir.File("pic.bin")).size(), 128u);
    EXPECT_EQ(ReadFileBytes(dir.File("pic.dat")).size(), 32u);
}

TEST(CliTest, NameOptionSetsTheDataName) {
    TempDir dir;
    const CliResult r = RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "c", "-o",
                                dir.File("pic.c"), "--name", "hero.v2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string text = ReadFileText(dir.File("pic.c"));
    EXPECT_NE(text.find("// hero.v2\n"), std::string::npos);
    EXPECT_NE(text.find("unsigned char hero_v2[128]"), std::string::npos);
}

TEST(CliTest, WritesToStandardOutput) {
    TempDir dir;
    const CliResult piped =
        RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "c", "-o", "/dev/stdout"});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    ASSERT_EQ(RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "c", "-o",
                      dir.File("sample.c")})
                  .exitCode,
              0);
    EXPECT_EQ(piped.out, ReadFileText(dir.File("sample.c")));
}

TEST(CliTest, DepthCheckAndForce) {
    TempDir dir;
    const CliResult refused = RunCli(
        {"convert", Sample("sample.png"), "-f", "fc4", "-k", "bin", "-o", dir.File("p.bin")});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("pictures of 4 bits"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--force"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.bin")));

    // --force passes the depth check, but a picture without a colour table has no indexes
    // for fc4 to write; an 8-bit picture of the same size has.
    const CliResult noTable = RunCli({"convert", Sample("sample.png"), "-f", "fc4", "-k", "bin",
                                      "-o", dir.File("p.bin"), "--force"});
    EXPECT_EQ(noTable.exitCode, 1);
    EXPECT_NE(noTable.err.find("no colour table"), std::string::npos) << noTable.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("p.bin")));
    test::WriteFileBytes(dir.File("p8.bmp"), test::MakeBmpFile(64, 32, 8, {0, 0xFFFFFF},
                                                               [](int x, int) { return x % 2u; }));
    const CliResult forced = RunCli({"convert", dir.File("p8.bmp"), "-f", "fc4", "-k", "bin", "-o",
                                     dir.File("p.bin"), "--force"});
    EXPECT_EQ(forced.exitCode, 0) << forced.err;
    EXPECT_EQ(ReadFileBytes(dir.File("p.bin")).size(), 8u * 4 * 16);
}

TEST(CliTest, ErrorsNameTheCauseAndExitNonZero) {
    TempDir dir;
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string mention;
    };
    const std::string out = dir.File("x.bin");
    std::vector<Case> cases = {
        {{"convert", "/nonexistent/pic.bmp", "-f", "0", "-k", "0", "-o", out},
         1,
         "/nonexistent/pic.bmp"},
        {{"convert", Sample("sample.bmp"), "-f", "nosuch", "-k", "0", "-o", out},
         2,
         "unknown format"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "asm", "-o", out}, 2, "0 (BIN), 1 (C)"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "2", "-o", out}, 2, "no file kind"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "0", "-o", std::string(1000, 'a')},
         1,
         "too long"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "1", "-o", "/nonexistent/x.c"},
         1,
         "cannot create /nonexistent/x.c"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "1"}, 2, "--output"},
        {{"export-png", Sample("sample.bmp"), "-o", dir.File("m.png"), "--which", "mask"},
         1,
         "no mask"},
        {{"frobnicate"}, 2, "frobnicate"},
    };
    for (const Case& c : cases) {
        const CliResult r = RunCli(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[0] << " " << c.mention << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with("pixmill-cli: ")) << r.err;
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(CliTest, ExportsPictureAndMaskAsPng) {
    TempDir dir;
    const CliResult picture =
        RunCli({"export-png", Sample("sample.bmp"), "-o", dir.File("pic.png")});
    EXPECT_EQ(picture.exitCode, 0) << picture.err;
    const std::vector<uint8_t> png = ReadFileBytes(dir.File("pic.png"));
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(png[1], 'P');
    EXPECT_EQ(png[24], 8);  // bit depth
    EXPECT_EQ(png[25], 6);  // RGBA

    const CliResult mask =
        RunCli({"export-png", Sample("sample.bmp"), "--mask", Sample("sample.bmp"), "--which",
                "mask", "-o", dir.File("mask.png")});
    EXPECT_EQ(mask.exitCode, 0) << mask.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("mask.png")));
}

// The default data name is INPUT's, also when a mask is loaded beside it.
TEST(CliTest, DataNameComesFromTheInputWithAMask) {
    TempDir dir;
    test::WriteFileBytes(dir.File("shade.bmp"), ReadFileBytes(Sample("sample.bmp")));
    const CliResult result =
        RunCli({"convert", Sample("sample.bmp"), "--mask", dir.File("shade.bmp"), "-f", "ps2-full",
                "-k", "c", "-o", dir.File("out.c")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadFileText(dir.File("out.c"));
    EXPECT_EQ(text.find("// PS2 Full color picture data\n// sample\n"), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("const unsigned int sample[512] ="), std::string::npos);
}

std::string Cli() {
    return PIXMILL_CLI_PATH;
}

TEST(CliTest, VersionAndCaseInsensitiveNames) {
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string("pixmill-cli ") + PIXMILL_VERSION + "\n");

    TempDir dir;
    const CliResult upper = RunCli(
        {"convert", Sample("sample.bmp"), "-f", "FC4", "-k", "BIN", "-o", dir.File("p.bin")});
    EXPECT_EQ(upper.exitCode, 0) << upper.err;
    EXPECT_EQ(ReadFileBytes(dir.File("p.bin")).size(), 128u);
}

TEST(CliTest, UsageErrorsExitTwoAndNameTheProblem) {
    TempDir dir;
    const std::string out = dir.File("x.c");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--frobnicate"}, "unknown option '--frobnicate'"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "c", "-o", out, "--frob"}, "--frob"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "c", "-o", ""}, "must not be empty"},
        {{"convert", Sample("sample.bmp"), "-f", "0", "-k", "c", "-o", out, "--name", ""},
         "must not be empty"},
        {{"export-png", Sample("sample.bmp"), "-o", ""}, "must not be empty"},
    };
    for (const auto& [args, mention] : cases) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.exitCode, 2) << mention << ": " << r.err;
        EXPECT_NE(r.err.find(mention), std::string::npos) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// Standard output, as "-" or /dev/stdout, is written where the shell's redirection points:
// two runs into one redirected file give both outputs, one after the other.
TEST(CliTest, StandardOutputIsAppendedNotTruncated) {
    TempDir dir;
    const std::string loop = "for o in - /dev/stdout; do '" + Cli() + "' convert '" +
                             Sample("sample.bmp") + "' -f fc4 -k c -o \"$o\"; done > all.c";
    const test::ProcessResult r = test::RunProcess({"/bin/sh", "-c", loop}, dir.Path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(
        RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "c", "-o", dir.File("one.c")})
            .exitCode,
        0);
    const std::string one = ReadFileText(dir.File("one.c"));
    EXPECT_EQ(ReadFileText(dir.File("all.c")), one + one);
}

// No command ever writes over one of the files it reads, whatever name the output has.
TEST(CliTest, InputsAreNeverOverwritten) {
    TempDir dir;
    for (const char* name : {"same.bmp", "pic.dat", "m.bmp"}) {
        std::filesystem::copy_file(Sample("sample.bmp"), dir.File(name));
    }
    std::filesystem::copy_file(Sample("sample.png"), dir.File("p.png"));
    const std::vector<std::vector<std::string>> cases = {
        {"convert", "same.bmp", "-f", "0", "-k", "1", "-o", "same.bmp"},
        {"convert", "same.bmp", "-f", "0", "-k", "1", "-o", "./sub/../same.bmp"},
        {"export-png", "p.png", "-o", "p.png"},
        {"convert", "same.bmp", "--mask", "m.bmp", "-f", "0", "-k", "1", "-o", "m.bmp"},
        {"convert", "pic.dat", "-f", "0", "-k", "bin", "-o", "pic.bin"},  // its .dat side file
    };
    std::filesystem::create_directory(dir.File("sub"));
    const auto before = ReadFileBytes(Sample("sample.bmp"));
    for (const auto& args : cases) {
        std::vector<std::string> argv = {Cli()};
        argv.insert(argv.end(), args.begin(), args.end());
        const test::ProcessResult r = test::RunProcess(argv, dir.Path());
        EXPECT_EQ(r.exitCode, 1) << args.back();
        EXPECT_NE(r.err.find("input file"), std::string::npos) << r.err;
    }
    for (const char* name : {"same.bmp", "pic.dat", "m.bmp"}) {
        EXPECT_EQ(ReadFileBytes(dir.File(name)), before) << name;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("p.png")), ReadFileBytes(Sample("sample.png")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pic.bin")));
}

// A picture named for the other type is refused with what it really is; a file that is
// no picture at all is refused after its first bytes.
TEST(CliTest, FileTypeMismatchesSayWhatTheFileIs) {
    TempDir dir;
    std::filesystem::copy_file(Sample("sample.png"), dir.File("really-png.bmp"));
    std::filesystem::copy_file(Sample("sample.bmp"), dir.File("really-bmp.png"));
    test::WriteFileBytes(dir.File("notes.bmp"), {'h', 'e', 'l', 'l', 'o'});
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"really-png.bmp", "is a PNG file, not a BMP file"},
        {"really-bmp.png", "is a BMP file, not a PNG file"},
        {"notes.bmp", "not a BMP or PNG file"},
    };
    for (const auto& [name, mention] : cases) {
        const CliResult r = RunCli({"export-png", dir.File(name), "-o", dir.File("out.png")});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_TRUE(r.err.starts_with("pixmill-cli: " + dir.File(name) + ": " + mention)) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.png")));
}

TEST(CliTest, ControlCharactersInNamesAreEscaped) {
    const CliResult r = RunCli({"convert", "/nonexistent/\x1b[31mred\n.bmp", "-f", "0", "-k", "0",
                                "-o", "/nonexistent/x.bin"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("/nonexistent/\\x1B[31mred\\x0A.bmp"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

std::vector<uint8_t> BigFourBitBmp(int side) {
    return test::MakeBmpFile(side, side, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF},
                             [](int x, int y) { return uint32_t(x * 3 + y) & 15; });
}

// SIGINT during a conversion into a pipe: the run is cancelled and the tool exits 130.
// The reader holds the writer back until the signal has been sent.
TEST(CliTest, InterruptCancelsAConversionIntoAPipe) {
    TempDir dir;
    test::WriteFileBytes(dir.File("big.bmp"), BigFourBitBmp(2048));
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    BackgroundCli cli({"convert", dir.File("big.bmp"), "-f", "fc4", "-k", "c", "-o", fifo},
                      dir.File("err.txt"));
    const int reader = open(fifo.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    char buffer[65536];
    ASSERT_EQ(read(reader, buffer, 1), 1);  // the conversion is under way
    cli.Signal(SIGINT);
    // Give the tool a moment to take the signal before the pipe is drained; the outcome
    // is checked, not the time.
    usleep(100000);
    size_t drained = 1;
    for (ssize_t n; (n = read(reader, buffer, sizeof buffer)) > 0;) {
        drained += static_cast<size_t>(n);
    }
    close(reader);
    EXPECT_EQ(cli.Wait(), 130);
    EXPECT_EQ(ReadFileText(dir.File("err.txt")),
              "pixmill-cli: interrupted; the conversion was cancelled\n");
    EXPECT_LT(drained, size_t{2048} * 2048 / 64 * 100);  // far from the whole text
}

// SIGTERM during a conversion into a file: the older file stays as it was and no
// temporary is left behind; the tool exits 143.
TEST(CliTest, TerminateLeavesTheOlderOutputAndNoTemporary) {
    TempDir dir;
    test::WriteFileBytes(dir.File("big.bmp"), BigFourBitBmp(4096));
    test::WriteFileBytes(dir.File("out.c"), {'o', 'l', 'd'});
    BackgroundCli cli(
        {"convert", dir.File("big.bmp"), "-f", "fc4", "-k", "c", "-o", dir.File("out.c")},
        dir.File("err.txt"));
    // Wait until the temporary output exists: the tool has its signals in hand by then.
    bool writing = false;
    while (!writing) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            writing = writing || entry.path().filename().string().starts_with(".out.c.");
        }
        if (!writing) usleep(1000);
    }
    cli.Signal(SIGTERM);
    EXPECT_EQ(cli.Wait(), 143);
    EXPECT_EQ(ReadFileText(dir.File("out.c")), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"big.bmp", "err.txt", "out.c"}));
}

std::vector<std::string> FolderNames(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A conversion whose end and a signal come together: the run is reported once, with the
// exit status its one line stands for. The signal is sent once the whole output has been
// read, so it meets the run anywhere from its last write to its exit.
TEST(CliTest, ARunEndingAsASignalComesIsReportedOnce) {
    TempDir dir;
    test::WriteFileBytes(dir.File("pic.bmp"), BigFourBitBmp(256));
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int run = 0; run < 10; ++run) {
        SCOPED_TRACE(run);
        BackgroundCli cli(
            {"convert", dir.File("pic.bmp"), "-f", "fc4", "-k", "c", "-o", fifo, "--quiet"},
            dir.File("err.txt"));
        const int reader = open(fifo.c_str(), O_RDONLY);
        ASSERT_GE(reader, 0);
        char buffer[65536];
        while (read(reader, buffer, sizeof buffer) > 0) {
        }
        close(reader);
        cli.Signal(SIGINT);
        const int exitCode = cli.Wait();
        const std::string err = ReadFileText(dir.File("err.txt"));
        if (exitCode == 0) {
            EXPECT_EQ(err, "");  // it had ended before the signal came
            continue;
        }
        EXPECT_EQ(exitCode, 130);
        EXPECT_TRUE(err == "pixmill-cli: interrupted after the conversion had ended\n" ||
                    err == "pixmill-cli: interrupted; the conversion was cancelled\n")
            << err;
    }
}

// Without descriptors to spare (a limit of 3 leaves none for the signals, 4 none for the
// worker's end) a conversion is refused with the cause, before anything is written.
TEST(CliTest, NoDescriptorToWaitWithIsReportedWithTheCause) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer runtime takes descriptors of its own at start-up";
#endif
    TempDir dir;
    const struct {
        const char* limit;
        const char* message;
    } cases[] = {// With room for one descriptor beyond the standard three, the dynamic loader can
                 // still open the shared libraries (one at a time) and the signal watch takes it;
                 // the descriptor for the conversion's end is then refused. (With none, the loader
                 // itself fails before the tool runs.)
                 {"4", "pixmill-cli: cannot wait for the conversion: Too many open files\n"}};
    for (const auto& limit : cases) {
        SCOPED_TRACE(limit.limit);
        const test::ProcessResult r = test::RunProcess(
            {"/bin/sh", "-c",
             // Descriptors the test runner passed down would take the free numbers.
             std::string("exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit -n ") + limit.limit +
                 "; exec \"$0\" \"$@\"",
             Cli(), "convert", Sample("sample.bmp"), "-f", "fc4", "-k", "c", "-o", "out.c"},
            dir.Path());
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, limit.message);
        EXPECT_FALSE(std::filesystem::exists(dir.File("out.c")));
    }
}

// SIGINT or SIGTERM while decode reads its input: the decoded picture is not put in place,
// the older file stays as it was, no temporary is left, and the status is 128 + the signal.
// The input is a FIFO, so the signal comes while the tool is reading it.
struct DecodeSignalCase {
    int signal;
    const char* output;
};

class CliDecodeSignalTest : public testing::TestWithParam<DecodeSignalCase> {};

TEST_P(CliDecodeSignalTest, KeepsTheOlderPictureAndNoTemporary) {
    TempDir dir;
    ASSERT_EQ(RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "bin", "-o",
                      dir.File("s.bin"), "--quiet"})
                  .exitCode,
              0);
    const std::vector<uint8_t> data = ReadFileBytes(dir.File("s.bin"));
    ASSERT_EQ(rename(dir.File("s.bin").c_str(), dir.File("data.bin").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.File("s.bin").c_str(), 0600), 0);
    const std::string output = GetParam().output;
    test::WriteFileBytes(dir.File(output), {'o', 'l', 'd'});
    const auto before = FolderNames(dir);
    BackgroundCli cli({"decode", dir.File("s.bin"), "-f", "fc4", "-k", "bin", "--width", "32", "-o",
                       dir.File(output)},
                      dir.File("err.txt"));
    const int writer = open(dir.File("s.bin").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const size_t half = data.size() / 2;
    ASSERT_EQ(write(writer, data.data(), half), static_cast<ssize_t>(half));
    cli.Signal(GetParam().signal);
    const size_t rest = data.size() - half;
    ASSERT_EQ(write(writer, data.data() + half, rest), static_cast<ssize_t>(rest));
    close(writer);
    EXPECT_EQ(cli.Wait(), 128 + GetParam().signal);
    EXPECT_EQ(ReadFileText(dir.File("err.txt")),
              "pixmill-cli: interrupted; the picture was not written\n");
    EXPECT_EQ(ReadFileText(dir.File(output)), "old");
    std::vector<std::string> after = before;
    after.push_back("err.txt");
    std::sort(after.begin(), after.end());
    EXPECT_EQ(FolderNames(dir), after);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliDecodeSignalTest,
                         testing::Values(DecodeSignalCase{SIGINT, "out.bmp"},
                                         DecodeSignalCase{SIGTERM, "out.png"}));

// A picture that does not fit the format: warnings by default, nothing with --quiet, and a
// refusal before anything is written with --strict.
TEST(CliTest, LossesAreWarnedSilencedOrRefused) {
    TempDir dir;
    test::WriteFileBytes(dir.File("odd.bmp"),
                         test::MakeBmpFile(12, 8, 4, {0, 0x00FF00}, [](int x, int) {
                             return x < 6 ? uint32_t(x % 2) : 5u;
                         }));
    const auto convert = [&](const std::string& out, const std::string& option) {
        std::vector<std::string> args = {"convert", dir.File("odd.bmp"), "-f", "fc4", "-k", "bin",
                                         "-o",      dir.File(out)};
        if (!option.empty()) args.push_back(option);
        return RunCli(args);
    };
    const std::string losses =
        ": the last 4 columns are not converted: width 12 is not a multiple of 8\n"
        // Columns 6 and 7 of the 8 converted.
        "pixmill-cli: WHAT: 16 pixels use colour indexes above 3, which FC 4 色 stores in 2 bits\n"
        "pixmill-cli: WHAT: 1 of the picture's colours has no exact match in the FC palette "
        "(largest difference: 114)\n";
    const auto expect = [&](std::string what) {
        std::string text = "pixmill-cli: " + what + losses;
        for (size_t at; (at = text.find("WHAT")) != std::string::npos;) {
            text.replace(at, 4, what);
        }
        return text;
    };
    const CliResult warned = convert("a.bin", "");
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_EQ(warned.err, expect("warning"));
    const CliResult quiet = convert("b.bin", "--quiet");
    EXPECT_EQ(quiet.exitCode, 0);
    EXPECT_EQ(quiet.err, "");
    const CliResult strict = convert("c.bin", "--strict");
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(strict.err, expect("error") + "pixmill-cli: " + dir.File("odd.bmp") +
                              ": the conversion would lose data (--strict)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("c.dat")));
}

// A PNG converted while it is decoded that turns out broken part of the way through its
// image data: the load's own message and status, as when the whole picture is loaded first
// (--strict loads it first), and the older output stays alone in the folder. fc4 is not for
// 24-bit pictures: the load's error still comes first.
TEST(CliTest, BrokenPngFailsAsItsLoadAndLeavesTheOlderOutput) {
    struct Damage {
        const char* name;
        size_t cutFromEnd;  // bytes cut off the end
        size_t flipAt;      // byte flipped, as a fraction of the size in 1/100; 0 for none
    };
    const std::vector<uint8_t> good = test::MakeNoisyPng(1184, 1184);
    for (const Damage damage :
         {Damage{"cut", good.size() / 2, 0}, Damage{"flipped", 0, 60}, Damage{"no IEND", 12, 0}}) {
        for (const char* format : {"gba32768", "ps2-full", "fc4"}) {
            SCOPED_TRACE(std::string(damage.name) + " " + format);
            TempDir dir;
            std::vector<uint8_t> png(good.begin(),
                                     good.end() - static_cast<long>(damage.cutFromEnd));
            if (damage.flipAt != 0) png[png.size() * damage.flipAt / 100] ^= 0x5A;
            test::WriteFileBytes(dir.File("pic.png"), png);
            test::WriteFileBytes(dir.File("out.bin"), {'o', 'l', 'd'});
            const auto convert = [&](const char* option) {
                return RunCli({"convert", dir.File("pic.png"), "-f", format, "-k", "bin", "-o",
                               dir.File("out.bin"), option});
            };
            const CliResult wholeFirst = convert("--strict");
            const CliResult streamed = convert("--quiet");
            EXPECT_EQ(wholeFirst.exitCode, 1);
            EXPECT_TRUE(wholeFirst.err.starts_with("pixmill-cli: " + dir.File("pic.png") +
                                                   ": corrupt PNG data: "))
                << wholeFirst.err;
            EXPECT_EQ(streamed.exitCode, wholeFirst.exitCode);
            EXPECT_EQ(streamed.err, wholeFirst.err);
            std::vector<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                names.push_back(entry.path().filename().string());
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names, (std::vector<std::string>{"out.bin", "pic.png"}));
            EXPECT_EQ(ReadFileText(dir.File("out.bin")), "old");
            // Standard output cannot be taken back: nothing reaches it.
            const CliResult piped = RunCli(
                {"convert", dir.File("pic.png"), "-f", format, "-k", "bin", "-o", "-", "--quiet"});
            EXPECT_EQ(piped.exitCode, 1);
            EXPECT_EQ(piped.err, wholeFirst.err);
            EXPECT_EQ(piped.out.size(), 0u);
        }
    }
}

// decode reads what convert wrote; converting the decoded picture again gives the same data.
TEST(CliTest, DecodeReadsConvertedDataBack) {
    TempDir dir;
    ASSERT_EQ(RunCli({"convert", Sample("sample.bmp"), "-f", "fc4", "-k", "bin", "-o",
                      dir.File("s.bin"), "--quiet"})
                  .exitCode,
              0);
    const CliResult noWidth =
        RunCli({"decode", dir.File("s.bin"), "-f", "fc4", "-k", "bin", "-o", dir.File("d.bmp")});
    EXPECT_EQ(noWidth.exitCode, 1);
    EXPECT_NE(noWidth.err.find("give it with --width"), std::string::npos) << noWidth.err;
    for (const char* picture : {"d.bmp", "d.png"}) {
        const CliResult decoded = RunCli({"decode", dir.File("s.bin"), "-f", "fc4", "-k", "bin",
                                          "--width", "32", "-o", dir.File(picture)});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    }
    // The BMP keeps the indexes, so FC data made from it is the data it came from.
    const CliResult again = RunCli({"convert", dir.File("d.bmp"), "-f", "fc4", "-k", "bin", "-o",
                                    dir.File("again.bin"), "--quiet"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(ReadFileBytes(dir.File("again.bin")), ReadFileBytes(dir.File("s.bin")));
    EXPECT_EQ(ReadFileText(dir.File("d.png")).substr(1, 3), "PNG");
    const CliResult noMask =
        RunCli({"decode", dir.File("s.bin"), "-f", "fc4", "-k", "bin", "--width", "32", "-o",
                dir.File("e.bmp"), "--mask-out", dir.File("m.bmp")});
    EXPECT_EQ(noMask.exitCode, 1);
    EXPECT_NE(noMask.err.find("no mask to write"), std::string::npos) << noMask.err;
    EXPECT_FALSE(std::filesystem::exists(dir.File("e.bmp")));
    // An input as the output: named .dat, it is refused for its extension before anything
    // is read or written.
    const std::vector<uint8_t> dat = ReadFileBytes(dir.File("s.dat"));
    const CliResult overInput = RunCli({"decode", dir.File("s.bin"), "-f", "fc4", "-k", "bin",
                                        "--width", "32", "-o", dir.File("s.dat")});
    EXPECT_EQ(overInput.exitCode, 2);
    EXPECT_NE(overInput.err.find("decode writes .bmp and .png files"), std::string::npos)
        << overInput.err;
    EXPECT_EQ(ReadFileBytes(dir.File("s.dat")), dat);
}

TEST(CliTest, ListsAllFormats) {
    const CliResult r = RunCli({"formats"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* expected : {"fc4", "FC 4 色", "BIN,C", ".bin,.c", "mz2200-8 ", "BIN,MZT,ASM",
                                 ".bin,.mzt,.asm", "MZ-2200 8 色 Nx4", "PS2 1677 万色"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 31);  // heading and 30 rows
}

// The tab-separated listing scripts (and the manual page and completion) read.
TEST(CliTest, ListsFormatsAsTabSeparatedFields) {
    const CliResult r = RunCli({"formats", "--tsv"});
    ASSERT_EQ(r.exitCode, 0);
    std::istringstream lines(r.out);
    std::string line;
    int rows = 0;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 6) << line;
        EXPECT_TRUE(line.starts_with(std::to_string(rows) + "\t")) << line;
        ++rows;
    }
    EXPECT_EQ(rows, 30);
    EXPECT_NE(r.out.find("0\tfc4\tBIN,C\t.bin,.c\t4\tFC 4 色\tavailable\n"), std::string::npos);
    EXPECT_NE(r.out.find("\tMZ-2200 8 色\t"), std::string::npos);
}

// Faults on the way to the disk, for one format and kind of each family of writers: the tool
// exits 1 with one line naming the cause and creates nothing. The disk fills through a
// file-size limit of 0 set in the tool's own process (SIGXFSZ ignored).
struct FamilyCase {
    const char* format;
    const char* kind;
};

class CliFaultTest : public testing::TestWithParam<FamilyCase> {
  protected:
    // Runs the conversion to `output` through /bin/sh, which sets `limits` first.
    test::ProcessResult Convert(const std::string& output, const std::string& limits = "") {
        const std::vector<std::string> argv = {"/bin/sh",
                                               "-c",
                                               limits + "exec \"$0\" \"$@\"",
                                               Cli(),
                                               "convert",
                                               "pic.bmp",
                                               "-f",
                                               GetParam().format,
                                               "-k",
                                               GetParam().kind,
                                               "-o",
                                               output,
                                               "--force"};
        return test::RunProcess(argv, dir.Path());
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
            names.push_back(entry.path().lexically_relative(dir.Path()).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    void ExpectFailure(const test::ProcessResult& r, const std::string& cause) {
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(r.err.starts_with("pixmill-cli: ")) << r.err;
        EXPECT_NE(r.err.find(cause), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
    }

    TempDir dir;
};

TEST_P(CliFaultTest, ExitsOneNamingTheCauseAndCreatesNothing) {
    test::WriteFileBytes(dir.File("pic.bmp"), BigFourBitBmp(64));
    for (const test::FolderFaultCase& fault : test::FolderFaults()) {
        SCOPED_TRACE(fault.name);
        const test::CFaultyFolder folder(dir, fault.fault);
        if (!folder.Made()) continue;
        const auto before = Names();
        ExpectFailure(Convert(folder.File("out.bin")), fault.cause);
        EXPECT_EQ(Names(), before);
    }
    const auto before = Names();
    ExpectFailure(Convert("out.bin", "ulimit -f 0; trap '' XFSZ; "), "File too large");
    ExpectFailure(Convert(std::string(1000, 'p') + ".bin"), "output path too long");
    ExpectFailure(Convert(std::string(300, 'n') + ".bin"), "File name too long");
    EXPECT_EQ(Names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Families, CliFaultTest,
    testing::Values(FamilyCase{"fc4", "bin"}, FamilyCase{"gb4", "c"},
                    FamilyCase{"ws16-packed", "bin"}, FamilyCase{"gba256", "c"},
                    FamilyCase{"ps2-16", "bin"}, FamilyCase{"ps2-full", "bin"},
                    FamilyCase{"picross", "c"}, FamilyCase{"mz2500-16", "bin"},
                    FamilyCase{"mz2500-256", "bin"}, FamilyCase{"tinyscreen256", "c"},
                    FamilyCase{"mz2200-1-basic", "bas"}, FamilyCase{"mz2200-8-basic", "bas"},
                    FamilyCase{"mz2200-1", "asm"}, FamilyCase{"mz2200-8", "mzt"},
                    FamilyCase{"mz2200-8-16x2", "asm"}),
    [](const testing::TestParamInfo<FamilyCase>& info) {
        std::string name = std::string(info.param.format) + "_" + info.param.kind;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

}  // namespace
}  // namespace pixmill
