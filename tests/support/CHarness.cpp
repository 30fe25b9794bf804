/*
 * Checks generated C with a real compiler: HarnessSource writes a C main that includes the source
 * and dumps each named array to <name>.bin. Run executes a shell command and logs its output, and
 * CompileAndDumpArrays compiles and runs the harness in a temporary folder, then reads the dumps
 * back.
 */
#include "CHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "TestFiles.h"

namespace pixmill::test {

namespace {

std::string HarnessSource(const std::filesystem::path& cSource,
                          const std::vector<std::string>& arrayNames) {
    std::string text = "#include <stdio.h>\n#include \"" + cSource.string() + "\"\n\n";
    // dump returns nonzero when the file cannot be opened, fully written or closed, and main ORs
    // these results into its exit status.
    text +=
        "static int dump(const char* dir, const char* name, const void* p, size_t n) {\n"
        "    char path[4096];\n"
        "    snprintf(path, sizeof path, \"%s/%s.bin\", dir, name);\n"
        "    FILE* f = fopen(path, \"wb\");\n"
        "    if (!f) return 1;\n"
        "    size_t written = fwrite(p, 1, n, f);\n"
        "    return (fclose(f) != 0 || written != n);\n"
        "}\n\n"
        "int main(int argc, char** argv) {\n"
        "    int failed = 0;\n"
        "    if (argc < 2) return 2;\n";
    for (const std::string& name : arrayNames) {
        // sizeof on an array gives all of its bytes.
        text +=
            "    failed |= dump(argv[1], \"" + name + "\", " + name + ", sizeof " + name + ");\n";
    }
    text += "    return failed;\n}\n";
    return text;
}

// Output and errors go to the log, whose text becomes the test failure message when the command
// exits nonzero.
bool Run(const std::string& command, const std::filesystem::path& log) {
    const int status = std::system((command + " >'" + log.string() + "' 2>&1").c_str());
    if (status == 0) return true;
    ADD_FAILURE() << command << " failed:\n" << ReadFileText(log);
    return false;
}

}  // namespace

ArrayBytes CompileAndDumpArrays(const std::filesystem::path& cSource,
                                const std::vector<std::string>& arrayNames,
                                const std::string& compiler) {
    TempDir work;
    const std::filesystem::path harness = work.Path() / "harness.c";
    // The path is made absolute because the harness sits in the temporary folder and includes the
    // source from there.
    std::ofstream(harness) << HarnessSource(std::filesystem::absolute(cSource), arrayNames);
    const std::string exe = work.File("harness");
    const std::filesystem::path log = work.Path() / "log.txt";
    ArrayBytes arrays;
    if (!Run(compiler + " -pedantic -Wall -Wextra -Werror -o '" + exe + "' '" + harness.string() +
                 "'",
             log) ||
        !Run("'" + exe + "' '" + work.Path().string() + "'", log)) {
        // If either step fails, the map stays empty; the failure is already recorded.
        return arrays;
    }
    for (const std::string& name : arrayNames) {
        arrays[name] = ReadFileBytes(work.Path() / (name + ".bin"));
    }
    return arrays;
}

}  // namespace pixmill::test
