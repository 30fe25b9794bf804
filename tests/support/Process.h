// Running another program from a test without a shell: no quoting, no PATH search, and
// stdout and stderr kept apart.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pixmill::test {

struct ProcessResult {
    int exitCode = -1;  // the exit status, or minus the number of the signal that ended it
    std::string out;
    std::string err;
};

// Runs argv[0] (a path, not looked up in PATH) with the arguments argv[1..] in the folder
// `cwd`, feeds it `stdinText` and waits for it. Both output streams are read while the
// program runs, so it never blocks on a full pipe whatever it writes. Throws
// std::system_error when the program cannot be started (no such file, no such folder).
ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                         const std::string& stdinText = {});

// Runs the pixmill-cli of this build with `args` in the folder `cwd`.
ProcessResult RunCliIn(const std::filesystem::path& cwd, const std::vector<std::string>& args);

// A pixmill-cli of this build started in the background, its stderr going to a file.
class BackgroundCli {
  public:
    BackgroundCli(const std::vector<std::string>& args, const std::string& errFile);
    void Signal(int signal) const;
    // The exit status, or minus the number of the signal that ended it.
    int Wait() const;

  private:
    int m_pid = -1;
};

}  // namespace pixmill::test
