#include "Process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace pixmill::test {

namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Owns one file descriptor; -1 when closed, which poll() skips.
class CFd {
  public:
    CFd() = default;
    explicit CFd(int fd) : m_nFd(fd) {}
    CFd(CFd&& other) noexcept : m_nFd(std::exchange(other.m_nFd, -1)) {}
    CFd& operator=(CFd&&) = delete;
    ~CFd() { Close(); }

    int Get() const { return m_nFd; }
    bool IsOpen() const { return m_nFd >= 0; }
    void Close() {
        if (m_nFd >= 0) ::close(m_nFd);
        m_nFd = -1;
    }

  private:
    int m_nFd = -1;
};

// Keeps a descriptor clear of 0..2: the child's dup2 calls overwrite those one by one and
// must not hit a pipe end they still need.
CFd AboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return CFd(fd);
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    ::close(fd);
    errno = error;
    if (moved < 0) ThrowErrno("fcntl");
    return CFd(moved);
}

struct CPipe {
    CFd read;
    CFd write;
};

// Close-on-exec, so the program inherits only the ends dup2 puts on 0, 1 and 2.
CPipe MakePipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) ThrowErrno("pipe");
    CFd readEnd = AboveStandardStreams(fds[0]);
    return {std::move(readEnd), AboveStandardStreams(fds[1])};
}

// What the child sends back when it cannot start the program.
struct StartFailure {
    enum Step : int { ChangeFolder, RedirectStreams, Execute } step;
    int error;
};

// Runs in the forked child, so only async-signal-safe calls.
[[noreturn]] void StartChild(const char* path, char* const* args, const char* folder,
                             const CPipe& in, const CPipe& out, const CPipe& err,
                             const CPipe& status) {
    StartFailure failure{StartFailure::ChangeFolder, 0};
    if (chdir(folder) == 0) {
        failure.step = StartFailure::RedirectStreams;
        if (dup2(in.read.Get(), STDIN_FILENO) >= 0 && dup2(out.write.Get(), STDOUT_FILENO) >= 0 &&
            dup2(err.write.Get(), STDERR_FILENO) >= 0) {
            failure.step = StartFailure::Execute;
            execv(path, args);
        }
    }
    failure.error = errno;
    [[maybe_unused]] const ssize_t written = write(status.write.Get(), &failure, sizeof failure);
    _exit(127);
}

// A successful execv closes the status pipe (close-on-exec) without a byte; a failure
// arrives as one StartFailure.
bool ReadStartFailure(const CFd& status, StartFailure& failure) {
    ssize_t n;
    do {
        n = read(status.Get(), &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof failure);
}

int WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) ThrowErrno("waitpid");
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

// Writing to a pipe whose reader has gone raises SIGPIPE, which would end the test program.
// It is held back around the write (EPIPE tells the same) and taken off if it was raised.
ssize_t WriteWithoutSigPipe(int fd, const char* data, size_t size) {
    sigset_t sigPipe;
    sigset_t oldMask;
    sigset_t pending;
    sigemptyset(&sigPipe);
    sigaddset(&sigPipe, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &sigPipe, &oldMask);
    const ssize_t n = write(fd, data, size);
    const int error = errno;
    if (n < 0 && error == EPIPE && !wasPending) {
        const timespec noWait{};
        while (sigtimedwait(&sigPipe, nullptr, &noWait) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    errno = error;
    return n;
}

// Feeds the rest of `text`; closes the pipe when all is written or the program stopped
// reading (its business, not a failure here).
void WriteSome(CFd& input, std::string_view text, size_t& written) {
    const ssize_t n =
        WriteWithoutSigPipe(input.Get(), text.data() + written, text.size() - written);
    if (n > 0) written += static_cast<size_t>(n);
    if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EPIPE) ThrowErrno("write");
    if (written == text.size() || (n < 0 && errno == EPIPE)) input.Close();
}

void ReadSome(CFd& output, std::string& text) {
    char buffer[65536];
    const ssize_t n = read(output.Get(), buffer, sizeof buffer);
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    if (n == 0) output.Close();
    if (n < 0 && errno != EAGAIN && errno != EINTR) ThrowErrno("read");
}

// Serves all three pipes as they become ready until the program has closed its outputs,
// so neither side can wait on the other with a full pipe.
void Exchange(CFd& input, std::string_view text, CFd& out, std::string& outText, CFd& err,
              std::string& errText) {
    size_t written = 0;
    if (text.empty()) input.Close();
    if (input.IsOpen() && fcntl(input.Get(), F_SETFL, O_NONBLOCK) != 0) ThrowErrno("fcntl");
    while (input.IsOpen() || out.IsOpen() || err.IsOpen()) {
        pollfd fds[] = {{input.Get(), POLLOUT, 0}, {out.Get(), POLLIN, 0}, {err.Get(), POLLIN, 0}};
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("poll");
        }
        if (fds[0].revents != 0) WriteSome(input, text, written);
        if (fds[1].revents != 0) ReadSome(out, outText);
        if (fds[2].revents != 0) ReadSome(err, errText);
    }
}

std::string StartFailureText(const StartFailure& failure, const std::string& program,
                             const std::string& folder) {
    switch (failure.step) {
        case StartFailure::ChangeFolder:
            return "cannot run " + program + " in " + folder;
        case StartFailure::RedirectStreams:
            return "cannot connect the standard streams of " + program;
        case StartFailure::Execute:
            break;
    }
    return "cannot run " + program;
}

}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& cwd,
                         const std::string& stdinText) {
    if (argv.empty()) throw std::invalid_argument("RunProcess: no program given");
    // Everything the child needs is made before fork(); the child only calls into the kernel.
    std::vector<std::string> copies = argv;
    std::vector<char*> args;
    for (std::string& arg : copies) {
        args.push_back(arg.data());
    }
    args.push_back(nullptr);
    const std::string folder = cwd.string();
    CPipe in = MakePipe();
    CPipe out = MakePipe();
    CPipe err = MakePipe();
    CPipe status = MakePipe();

    const pid_t pid = fork();
    if (pid < 0) ThrowErrno("fork");
    if (pid == 0) StartChild(args[0], args.data(), folder.c_str(), in, out, err, status);

    in.read.Close();
    out.write.Close();
    err.write.Close();
    status.write.Close();
    StartFailure failure{};
    if (ReadStartFailure(status.read, failure)) {
        WaitFor(pid);
        errno = failure.error;
        ThrowErrno(StartFailureText(failure, argv[0], folder));
    }
    ProcessResult result;
    Exchange(in.write, stdinText, out.read, result.out, err.read, result.err);
    result.exitCode = WaitFor(pid);
    return result;
}

ProcessResult RunCliIn(const std::filesystem::path& cwd, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {PIXMILL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunProcess(argv, cwd);
}

BackgroundCli::BackgroundCli(const std::vector<std::string>& args, const std::string& errFile) {
    m_pid = fork();
    if (m_pid == 0) {
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        const std::string cli = PIXMILL_CLI_PATH;
        argv.push_back(const_cast<char*>(cli.c_str()));
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
}

void BackgroundCli::Signal(int signal) const {
    kill(m_pid, signal);
}

int BackgroundCli::Wait() const {
    int status = 0;
    waitpid(m_pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

}  // namespace pixmill::test
