#ifndef _WIN32

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/EndSignal.h"

namespace pixmill {

CEndSignal::CEndSignal() : m_handle(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_handle < 0) m_error = {errno, std::generic_category()};
    Set();
}

CEndSignal::~CEndSignal() {
    if (m_handle >= 0) close(m_handle);
}

void CEndSignal::Set() {
    if (m_handle < 0) return;
    const uint64_t one = 1;
    // The counter only overflows after 2^64 - 2 ends without a Clear; a failed write
    // (EAGAIN then) leaves it readable all the same.
    [[maybe_unused]] const ssize_t written = write(m_handle, &one, sizeof one);
}

void CEndSignal::Clear() {
    if (m_handle < 0) return;
    uint64_t count = 0;
    // Reading resets the counter to zero; EAGAIN means it already was.
    [[maybe_unused]] const ssize_t read = ::read(m_handle, &count, sizeof count);
}

std::error_code WaitForEither(WaitHandle first, WaitHandle second, int timeoutMilliseconds) {
    pollfd watched[] = {{first, POLLIN, 0}, {second, POLLIN, 0}};
    if (poll(watched, 2, timeoutMilliseconds) < 0 && errno != EINTR) {
        return {errno, std::generic_category()};
    }
    return {};
}

}  // namespace pixmill

#endif
