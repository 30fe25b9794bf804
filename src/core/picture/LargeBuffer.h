// Buffers that hold a whole picture or a whole file. They ask the system for huge pages
// where it grants them on request (Linux's transparent huge pages in "madvise" mode):
// touching 50 MB through 4 KiB pages costs some 12,800 page faults, which weigh more than
// decoding when a large picture is loaded or saved. The request is only a hint; the buffer
// works the same without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/Memory.h"

namespace pixmill {

// Makes room for `count` elements in one allocation, with the hint above, before they are
// written; the size is left as it was.
template <typename T>
void ReserveLarge(std::vector<T>& buffer, size_t count) {
    if (count <= buffer.capacity()) return;
    buffer.reserve(count);
    AdviseHugePages(buffer.data(), buffer.capacity() * sizeof(T));
}

// Resizes to `count` elements (new ones zero), storage reserved as above.
template <typename T>
void ResizeLarge(std::vector<T>& buffer, size_t count) {
    ReserveLarge(buffer, count);
    buffer.resize(count);
}

}  // namespace pixmill
