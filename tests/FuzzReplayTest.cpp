// Every seed of the fuzz corpora and every input that ever made a fuzz target fail, run
// through the target's body in this build (and so under the sanitizers of the ASan build).
// A target that breaks one of its rules aborts the test program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "FuzzTargets.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    if (!std::filesystem::is_directory(folder)) return files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzReplay : public testing::TestWithParam<fuzz::FuzzTarget> {};

TEST_P(FuzzReplay, SeedsAndFormerFailuresRunClean) {
    const std::filesystem::path root = PIXMILL_FUZZ_DIR;
    const std::string name(GetParam().name);
    std::vector<std::filesystem::path> inputs = FilesIn(root / "corpus" / name);
    ASSERT_FALSE(inputs.empty()) << "no seeds in fuzz/corpus/" << name;
    const std::vector<std::filesystem::path> regressions = FilesIn(root / "regressions" / name);
    inputs.insert(inputs.end(), regressions.begin(), regressions.end());
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.string());
        const std::vector<uint8_t> bytes = test::ReadFileBytes(input);
        EXPECT_EQ(GetParam().run(bytes), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::kFuzzTargets),
                         [](const testing::TestParamInfo<fuzz::FuzzTarget>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace pixmill
