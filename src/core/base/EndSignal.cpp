#include "base/EndSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace pixmill {

CEndSignal::CEndSignal() : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (m_fd < 0) m_nError = errno;
    Set();
}

CEndSignal::~CEndSignal() {
    if (m_fd >= 0) close(m_fd);
}

void CEndSignal::Set() {
    if (m_fd < 0) return;
    const uint64_t one = 1;
    // The counter only overflows after 2^64 - 2 ends without a Clear; a failed write
    // (EAGAIN then) leaves it readable all the same.
    [[maybe_unused]] const ssize_t written = write(m_fd, &one, sizeof one);
}

void CEndSignal::Clear() {
    if (m_fd < 0) return;
    uint64_t count = 0;
    // Reading resets the counter to zero; EAGAIN means it already was.
    [[maybe_unused]] const ssize_t read = ::read(m_fd, &count, sizeof count);
}

}  // namespace pixmill
