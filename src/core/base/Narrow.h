// Checked narrowing: a size or count that goes into a 16- or 8-bit header field, or a
// number that must stay within a target's range (a BASIC line number), is checked here
// and reported instead of silently wrapping.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>

namespace pixmill {

// `value` as a T when it fits, none otherwise.
template <typename T>
constexpr std::optional<T> CheckedNarrow(int64_t value) {
    if (value < static_cast<int64_t>(std::numeric_limits<T>::min()) ||
        value > static_cast<int64_t>(std::numeric_limits<T>::max())) {
        return std::nullopt;
    }
    return static_cast<T>(value);
}

inline constexpr int kMaxLineNumber = 65535;

// The line number of the index-th line of a program that starts at `first` and counts
// in steps of `step`; none when it would pass kMaxLineNumber.
constexpr std::optional<int> LineNumber(int first, int step, int64_t index) {
    const int64_t number = first + int64_t{step} * index;
    if (number < 0 || number > kMaxLineNumber) return std::nullopt;
    return static_cast<int>(number);
}

}  // namespace pixmill
