// Whole outputs of pixmill-cli against expected files kept in tests/golden/<format>/.
//
// A case is <case>.args, the arguments after pixmill-cli on one line. The files of the
// folder it names are copied into an empty folder where the tool runs, and every file the
// run creates there, F, must equal <case>.F; or, for a run that must fail, its stderr must
// equal <case>.err. A successful run's stderr (the warnings of what a conversion drops)
// must equal <case>.warn, or be empty when there is none. PIXMILL_UPDATE_GOLDEN=1 rewrites the
// expected files from the run. PIXMILL_GOLDEN_CLI=PROGRAM runs PROGRAM in pixmill-cli's place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

namespace fs = std::filesystem;

using test::ProcessResult;
using test::ReadFileBytes;
using test::RunProcess;
using test::TempDir;

using Bytes = std::vector<uint8_t>;

struct GoldenCase {
    fs::path folder;   // tests/golden/<format short name>
    std::string name;  // <case> of <case>.args
};

void PrintTo(const GoldenCase& goldenCase, std::ostream* os) {
    *os << (goldenCase.folder / goldenCase.name).string();
}

fs::path CaseFile(const GoldenCase& goldenCase, const std::string& suffix) {
    return goldenCase.folder / (goldenCase.name + "." + suffix);
}

// Found when the program starts; CMake relinks it when a case comes or goes, so the list
// ctest took from it stays current.
std::vector<GoldenCase> FindCases() {
    std::vector<GoldenCase> cases;
    std::error_code error;
    for (const fs::directory_entry& folder : fs::directory_iterator(PIXMILL_GOLDEN_DIR, error)) {
        if (!folder.is_directory()) continue;
        for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
            if (file.path().extension() != ".args") continue;
            cases.push_back({folder.path(), file.path().stem().string()});
        }
    }
    std::sort(cases.begin(), cases.end(), [](const GoldenCase& a, const GoldenCase& b) {
        return std::tie(a.folder, a.name) < std::tie(b.folder, b.name);
    });
    return cases;
}

std::string CaseTestName(const testing::TestParamInfo<GoldenCase>& info) {
    std::string name = info.param.folder.filename().string() + "_" + info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

std::vector<std::string> ReadArgs(const fs::path& argsFile) {
    std::istringstream line(test::ReadFileText(argsFile));
    std::vector<std::string> args;
    for (std::string arg; line >> arg;) {
        args.push_back(arg);
    }
    return args;
}

// A plain file name of a file in the case's folder: an input the run needs beside it.
bool IsInput(const fs::path& folder, const std::string& arg) {
    const fs::path path(arg);
    return path == path.filename() && fs::is_regular_file(folder / path);
}

// The side files a decode reads beside its main file: the files of the folder named like
// it with another single extension (data.bin reads data.pal).
void AddDecodeSideFiles(const fs::path& folder, const std::vector<std::string>& args,
                        std::set<std::string>& inputs) {
    if (args.size() < 2 || args[0] != "decode" || !IsInput(folder, args[1])) return;
    const std::string stem = fs::path(args[1]).stem().string() + ".";
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        const std::string name = file.path().filename().string();
        if (name.starts_with(stem) && name.find('.', stem.size()) == std::string::npos) {
            inputs.insert(name);
        }
    }
}

// The files of the folder a case reads: those its arguments name, and a decode's side
// files.
std::set<std::string> CaseInputs(const fs::path& folder, const std::vector<std::string>& args) {
    std::set<std::string> inputs;
    for (const std::string& arg : args) {
        if (IsInput(folder, arg)) inputs.insert(arg);
    }
    AddDecodeSideFiles(folder, args, inputs);
    return inputs;
}

// The inputs of all cases of the folder, so that a picture named like another case's
// expected file (two.bmp beside a case "two") is never taken for one, nor removed.
std::set<std::string> FolderInputs(const fs::path& folder) {
    std::set<std::string> inputs;
    for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
        if (file.path().extension() != ".args") continue;
        inputs.merge(CaseInputs(folder, ReadArgs(file.path())));
    }
    return inputs;
}

// F -> <case>.F for the outputs the case expects.
std::map<std::string, fs::path> ExpectedOutputs(const GoldenCase& goldenCase,
                                                const std::set<std::string>& inputs) {
    const std::string prefix = goldenCase.name + ".";
    std::map<std::string, fs::path> outputs;
    for (const fs::directory_entry& file : fs::directory_iterator(goldenCase.folder)) {
        const std::string fileName = file.path().filename().string();
        if (!fileName.starts_with(prefix) || inputs.contains(fileName)) continue;
        const std::string output = fileName.substr(prefix.size());
        if (output != "args" && output != "err" && output != "warn") {
            outputs[output] = file.path();
        }
    }
    return outputs;
}

struct RunOutcome {
    ProcessResult process;
    std::map<std::string, Bytes> files;  // what the run created, by name
};

// This build's pixmill-cli, or the program PIXMILL_GOLDEN_CLI names: another build of it,
// such as a script that runs the Windows build under wine, held to the same expected files.
std::string ProgramUnderTest() {
    const char* other = std::getenv("PIXMILL_GOLDEN_CLI");
    return other != nullptr && *other != '\0' ? other : PIXMILL_CLI_PATH;
}

RunOutcome RunCase(const GoldenCase& goldenCase, const std::vector<std::string>& args,
                   const TempDir& work) {
    const std::set<std::string> inputs = CaseInputs(goldenCase.folder, args);
    for (const std::string& input : inputs) {
        fs::copy_file(goldenCase.folder / input, work.Path() / input);
    }
    std::vector<std::string> argv{ProgramUnderTest()};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOutcome run{RunProcess(argv, work.Path()), {}};

    for (const fs::directory_entry& entry : fs::directory_iterator(work.Path())) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file()) {
            ADD_FAILURE() << "the run created " << name << ", which is not a plain file";
        } else if (!inputs.contains(name)) {
            run.files[name] = ReadFileBytes(entry.path());
        } else if (ReadFileBytes(entry.path()) != ReadFileBytes(goldenCase.folder / name)) {
            ADD_FAILURE() << "the run overwrote its input " << name;
        }
    }
    return run;
}

// Text as a C string literal, so line breaks, tabs and other control characters show.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (c == '"' || c == '\\') {
            quoted += {'\\', c};
        } else if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            quoted += escape;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

bool LooksLikeText(const Bytes& bytes) {
    return std::none_of(bytes.begin(), bytes.end(), [](uint8_t b) {
        return (b < 0x20 && b != '\n' && b != '\r' && b != '\t') || b == 0x7F;
    });
}

// Lines with their line breaks, so a missing last break or a CR shows as a difference.
std::vector<std::string_view> Lines(const Bytes& bytes) {
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string_view> lines;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size() - 1) + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string LineDifference(const Bytes& expected, const Bytes& actual) {
    const std::vector<std::string_view> want = Lines(expected);
    const std::vector<std::string_view> got = Lines(actual);
    const size_t line = static_cast<size_t>(
        std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first - want.begin());
    const auto show = [line](const std::vector<std::string_view>& lines) {
        return line < lines.size() ? Quoted(lines[line]) : std::string("(end of file)");
    };
    return "first difference in line " + std::to_string(line + 1) + "\n  expected: " + show(want) +
           "\n  actual:   " + show(got);
}

std::string ByteDifference(const Bytes& expected, const Bytes& actual) {
    const size_t offset = static_cast<size_t>(
        std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end()).first -
        expected.begin());
    const auto show = [offset](const Bytes& bytes) {
        if (offset >= bytes.size()) return std::string("(end of file)");
        char text[8];
        std::snprintf(text, sizeof text, "0x%02X", bytes[offset]);
        return std::string(text);
    };
    char where[64];
    std::snprintf(where, sizeof where, "first difference at byte %zu (0x%zX)", offset, offset);
    return std::string(where) + ": expected " + show(expected) + ", actual " + show(actual);
}

void ExpectSame(const fs::path& expectedFile, const Bytes& actual, const std::string& what) {
    const Bytes expected = ReadFileBytes(expectedFile);
    if (expected == actual) return;
    const bool text = LooksLikeText(expected) && LooksLikeText(actual);
    ADD_FAILURE() << what << " differs from " << expectedFile.filename().string() << ": "
                  << (text ? LineDifference(expected, actual) : ByteDifference(expected, actual))
                  << "\n  sizes: expected " << expected.size() << " bytes, actual " << actual.size()
                  << " bytes";
}

Bytes ToBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

bool UpdateRequested() {
    const char* value = std::getenv("PIXMILL_UPDATE_GOLDEN");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

void WriteExpected(const fs::path& file, const Bytes& bytes) {
    if (fs::exists(file) && ReadFileBytes(file) == bytes) return;
    test::WriteFileBytes(file, bytes);
    std::cout << "golden: wrote " << file.string() << '\n';
}

// Makes the expected files say what this run did: the outputs of a successful run, the
// stderr text of a failed one. Expected files the run no longer accounts for go away.
void UpdateExpected(const GoldenCase& goldenCase, const RunOutcome& run,
                    const std::set<std::string>& inputs) {
    const bool failed = run.process.exitCode != 0;
    std::map<std::string, fs::path> stale = ExpectedOutputs(goldenCase, inputs);
    if (!failed) stale["err"] = CaseFile(goldenCase, "err");
    if (failed || run.process.err.empty()) stale["warn"] = CaseFile(goldenCase, "warn");
    if (failed) {
        WriteExpected(CaseFile(goldenCase, "err"), ToBytes(run.process.err));
    } else {
        if (!run.process.err.empty()) {
            WriteExpected(CaseFile(goldenCase, "warn"), ToBytes(run.process.err));
        }
        for (const auto& [name, bytes] : run.files) {
            WriteExpected(CaseFile(goldenCase, name), bytes);
            stale.erase(name);
        }
    }
    for (const auto& [name, file] : stale) {
        if (fs::remove(file)) std::cout << "golden: removed " << file.string() << '\n';
    }
}

class GoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenTest, OutputsMatch) {
    const GoldenCase& goldenCase = GetParam();
    // The name ends at the first dot; the rest of an expected file's name is the output's.
    ASSERT_EQ(goldenCase.name.find('.'), std::string::npos) << "rename the case without '.'";
    const std::vector<std::string> args = ReadArgs(CaseFile(goldenCase, "args"));
    ASSERT_FALSE(args.empty()) << "empty command line in " << goldenCase.name << ".args";
    const std::set<std::string> inputs = FolderInputs(goldenCase.folder);

    TempDir work;
    const RunOutcome run = RunCase(goldenCase, args, work);
    if (UpdateRequested()) UpdateExpected(goldenCase, run, inputs);

    const ProcessResult& process = run.process;
    const fs::path errFile = CaseFile(goldenCase, "err");
    const bool mustFail = fs::exists(errFile);
    if (mustFail) {
        if (process.exitCode == 0) {
            ADD_FAILURE() << "the run succeeded, but " << errFile.filename().string()
                          << " says it fails";
        }
        ExpectSame(errFile, ToBytes(process.err), "stderr");
    } else if (process.exitCode != 0) {
        ADD_FAILURE() << "the run failed with exit status " << process.exitCode
                      << " and there is no " << errFile.filename().string() << "; stderr:\n"
                      << process.err;
    } else {
        const fs::path warnFile = CaseFile(goldenCase, "warn");
        if (fs::exists(warnFile)) {
            ExpectSame(warnFile, ToBytes(process.err), "stderr");
        } else {
            EXPECT_EQ(process.err, "") << "stderr of a successful run";
        }
        EXPECT_FALSE(run.files.empty()) << "the run created no file; nothing was compared";
    }

    const std::map<std::string, fs::path> expected = ExpectedOutputs(goldenCase, inputs);
    for (const auto& [name, bytes] : run.files) {
        const auto file = expected.find(name);
        if (mustFail) {
            ADD_FAILURE() << "the failing run left " << name << " behind";
        } else if (file == expected.end()) {
            ADD_FAILURE() << "the run created " << name << ", but there is no "
                          << CaseFile(goldenCase, name).filename().string();
        } else {
            ExpectSame(file->second, bytes, name);
        }
    }
    for (const auto& [name, file] : expected) {
        if (!run.files.contains(name)) {
            ADD_FAILURE() << file.filename().string() << " is expected, but the run did not create "
                          << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, GoldenTest, testing::ValuesIn(FindCases()), CaseTestName);

// A wrong folder path would otherwise leave the suite with nothing to run and nothing to say.
TEST(GoldenFolderTest, HoldsCases) {
    EXPECT_FALSE(FindCases().empty()) << "no <case>.args under " << PIXMILL_GOLDEN_DIR;
}

// RunProcess is what the cases stand on; these are the ways it could go wrong without the
// cases noticing: a full pipe, a program that ignores its input, a signal, the folder.
struct ProcessCase {
    const char* what;
    std::vector<std::string> argv;
    std::string stdinText;
    int exitCode;
    std::string out;
    std::string err;
};

TEST(RunProcessTest, KeepsStreamsApartWithoutBlocking) {
    const std::string lots(1 << 20, 'x');  // far beyond a pipe's buffer in both directions
    TempDir folder;
    const std::string here = fs::canonical(folder.Path()).string();
    const std::vector<ProcessCase> cases = {
        {"echo", {"/bin/cat"}, lots, 0, lots, ""},
        {"separate", {"/bin/sh", "-c", "printf out; printf err >&2; exit 3"}, "", 3, "out", "err"},
        {"stderr first", {"/bin/sh", "-c", "cat >&2; echo done"}, lots, 0, "done\n", lots},
        {"input unread", {"/bin/sh", "-c", "exit 0"}, lots, 0, "", ""},
        {"signal", {"/bin/sh", "-c", "kill -TERM $$"}, "", -SIGTERM, "", ""},
        {"folder", {"/bin/sh", "-c", "pwd -P"}, "", 0, here + "\n", ""},
        {"no shell", {"/bin/echo", "$HOME", "a b", "*"}, "", 0, "$HOME a b *\n", ""},
    };
    for (const ProcessCase& c : cases) {
        const ProcessResult result = RunProcess(c.argv, folder.Path(), c.stdinText);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.what;
        EXPECT_TRUE(result.out == c.out) << c.what << ": " << result.out.size() << " bytes out";
        EXPECT_TRUE(result.err == c.err) << c.what << ": " << result.err.size() << " bytes err";
    }
}

TEST(RunProcessTest, ThrowsWhenTheProgramCannotStart) {
    TempDir folder;
    EXPECT_THROW(RunProcess({folder.File("missing")}, folder.Path()), std::system_error);
    EXPECT_THROW(RunProcess({"/bin/sh", "-c", "exit 0"}, folder.Path() / "missing"),
                 std::system_error);
}

}  // namespace
}  // namespace pixmill
