// How much of a picture is there while it is still being loaded: the number of rows, from
// the top, that the loader has finished, and whether the load ended well. A conversion may
// start on a picture whose rows are still coming; it reads a row only once the loader has
// published it, and waits for it otherwise.
//
// One loader thread publishes; any number of readers wait. A published row is never
// written again, so a reader may read it without a lock: publishing is a release store and
// waiting an acquire load of the same counter. Readers sleep on the counter (a futex on
// Linux) instead of spinning, which matters on a machine with two cores.
#pragma once

#include <atomic>
#include <cstdint>

namespace pixmill {

class CRowsReady {
  public:
    explicit CRowsReady(int height);
    CRowsReady(const CRowsReady&) = delete;
    CRowsReady& operator=(const CRowsReady&) = delete;

    int Height() const { return m_nHeight; }

    // Loader side. Rows 0 .. rows - 1 are final; counts only grow.
    void Publish(int rows);
    // The load is over: `ok` when the whole file was read without error (every row is then
    // final), otherwise it failed or was abandoned and the rows not yet published never
    // come. Only the first call counts.
    void End(bool ok);

    // Reader side. Blocks until row y (0 = top) is final or the load is over without it;
    // true when the row can be read.
    bool WaitForRow(int y) const;
    // Blocks until the load is over; true when it ended well.
    bool WaitForEnd() const;
    // Whether the load has failed, without waiting.
    bool Failed() const;

  private:
    // Rows published in the low bits, and two flags above every possible row count.
    static constexpr uint32_t kRowsMask = (uint32_t{1} << 30) - 1;
    static constexpr uint32_t kLoaded = uint32_t{1} << 30;
    static constexpr uint32_t kFailed = uint32_t{1} << 31;

    void Store(uint32_t state);
    // Waits until `done` holds for the state, and returns that state.
    template <typename Predicate>
    uint32_t WaitUntil(Predicate done) const;

    const int m_nHeight;
    std::atomic<uint32_t> m_state{0};
};

}  // namespace pixmill
