/*
 * Keeps the published row count and both end flags in one atomic word, so each change is one
 * release store plus a wake-up.
 */
#include "picture/RowsReady.h"

#include <algorithm>

namespace pixmill {

CRowsReady::CRowsReady(int height) : m_nHeight(std::max(height, 0)) {}

void CRowsReady::Store(uint32_t state) {
    m_state.store(state, std::memory_order_release);
    m_state.notify_all();
}

void CRowsReady::Publish(int rows) {
    const uint32_t state = m_state.load(std::memory_order_relaxed);
    // Once a flag is set nothing changes; a count not above the stored one is dropped, so counts
    // never fall.
    if ((state & (kLoaded | kFailed)) != 0) return;
    const auto count = static_cast<uint32_t>(std::clamp(rows, 0, m_nHeight));
    if (count > (state & kRowsMask)) Store(count);
}

void CRowsReady::End(bool ok) {
    const uint32_t state = m_state.load(std::memory_order_relaxed);
    if ((state & (kLoaded | kFailed)) != 0) return;
    // A failure keeps published rows readable; success marks every row final, e.g. height 100
    // stores kLoaded | 100.
    Store(ok ? (kLoaded | static_cast<uint32_t>(m_nHeight)) : (kFailed | (state & kRowsMask)));
}

template <typename Predicate>
uint32_t CRowsReady::WaitUntil(Predicate done) const {
    uint32_t state = m_state.load(std::memory_order_acquire);
    while (!done(state)) {
        // The wait can return spuriously, so the loop reloads the state and tests it again.
        m_state.wait(state, std::memory_order_acquire);
        state = m_state.load(std::memory_order_acquire);
    }
    return state;
}

bool CRowsReady::WaitForRow(int y) const {
    const auto row = static_cast<uint32_t>(std::max(y, 0));
    const uint32_t state = WaitUntil(
        [row](uint32_t s) { return (s & kRowsMask) > row || (s & (kLoaded | kFailed)) != 0; });
    return (state & kRowsMask) > row;
}

bool CRowsReady::WaitForEnd() const {
    return (WaitUntil([](uint32_t s) { return (s & (kLoaded | kFailed)) != 0; }) & kLoaded) != 0;
}

bool CRowsReady::Failed() const {
    return (m_state.load(std::memory_order_acquire) & kFailed) != 0;
}

}  // namespace pixmill
