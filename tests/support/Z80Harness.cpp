/*
 * Assembles a source file with pasmo into a temporary directory and returns the binary's bytes. A
 * failed start, a nonzero exit or any output from pasmo becomes a gtest failure.
 */
#include "Z80Harness.h"

#include <gtest/gtest.h>

#include <system_error>

#include "Process.h"
#include "TestFiles.h"

namespace pixmill::test {

std::optional<std::vector<uint8_t>> AssembleWithPasmo(const std::filesystem::path& asmSource) {
    TempDir work;
    const std::string binary = work.File("out.bin");
    ProcessResult run;
    try {
        run =
            RunProcess({kPasmoPath, "--bin", std::filesystem::absolute(asmSource).string(), binary},
                       work.Path());
    } catch (const std::system_error& error) {
        ADD_FAILURE() << "cannot run " << kPasmoPath << ": " << error.what();
        return std::nullopt;
    }
    if (run.exitCode != 0) {
        ADD_FAILURE() << "pasmo failed on " << asmSource.filename().string() << " (exit "
                      << run.exitCode << "):\n"
                      << run.out << run.err;
        // After a failure the result is empty, so callers must check it before use.
        return std::nullopt;
    }
    // pasmo is silent on a clean source; anything it says is a warning.
    EXPECT_EQ(run.out + run.err, "") << "pasmo on " << asmSource.filename().string();
    // A warning only marks the test failed; the bytes are still returned.
    return ReadFileBytes(binary);
}

}  // namespace pixmill::test
