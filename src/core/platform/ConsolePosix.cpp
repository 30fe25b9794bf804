/*
 * POSIX side of the console functions: closed standard descriptors are filled, standard error is
 * asked whether it is a terminal with isatty, and argv is taken as UTF-8 as it stands.
 */
#ifndef _WIN32

#include <fcntl.h>
#include <unistd.h>

#include "platform/Console.h"

namespace pixmill {

void PrepareStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) >= 0) continue;
        // Lower descriptors were filled on earlier turns, so this open usually takes fd itself and
        // needs no dup2.
        const int held = ::open("/", O_PATH | O_DIRECTORY);
        if (held >= 0 && held != fd) {
            ::dup2(held, fd);
            ::close(held);
        }
    }
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

}  // namespace pixmill

#endif
