// Nearest entry of a fixed colour table, by squared distance over alpha, red, green, blue.
#pragma once

namespace pixmill {

struct ArgbEntry {
    int alpha;
    int red;
    int green;
    int blue;
};

// Index of the entry nearest to the colour; on equal distances the lower index wins.
// -1 when count is 0 or less.
int FindNearestColor(int alpha, int red, int green, int blue, const ArgbEntry* table, int count);

}  // namespace pixmill
