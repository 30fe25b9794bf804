/*
 * Linear search of a colour table for the least squared ARGB distance, summed in 64 bits so large
 * components cannot overflow.
 */
#include "convert/NearestColor.h"

#include <cstdint>
#include <limits>

namespace pixmill {

namespace {
int64_t Square(int64_t v) {
    return v * v;
}
}  // namespace

int FindNearestColor(int alpha, int red, int green, int blue, const ArgbEntry* table, int count) {
    int64_t best = std::numeric_limits<int64_t>::max();
    int result = -1;
    for (int i = 0; i < count; ++i) {
        const ArgbEntry& e = table[i];
        const int64_t d = Square(int64_t{alpha} - e.alpha) + Square(int64_t{red} - e.red) +
                          Square(int64_t{green} - e.green) + Square(int64_t{blue} - e.blue);
        // Strict < keeps the first of equally near entries.
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

}  // namespace pixmill
