// Buffers that hold a whole picture or a whole file. They ask the system for huge pages
// where it grants them on request (Linux's transparent huge pages in "madvise" mode):
// touching 50 MB through 4 KiB pages costs some 12,800 page faults, which weigh more than
// decoding when a large picture is loaded or saved. The request is only a hint; the buffer
// works the same without it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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

// Room for bytes that are written before they are read, left unset: the system gives a
// large block's pages only where it is written, where a zero-filled vector takes every
// page at once (a small picture's PNG stream fills a few pages of the room it reserves).
class ByteRoom {
  public:
    ByteRoom() = default;
    // Throws std::bad_alloc when there is no memory.
    explicit ByteRoom(size_t size) : m_bytes(new uint8_t[size]), m_size(size) {}

    uint8_t* data() { return m_bytes.get(); }
    const uint8_t* data() const { return m_bytes.get(); }
    size_t size() const { return m_size; }
    std::span<uint8_t> Span() { return {m_bytes.get(), m_size}; }

  private:
    std::unique_ptr<uint8_t[]> m_bytes;
    size_t m_size = 0;
};

}  // namespace pixmill
