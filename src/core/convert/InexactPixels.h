// The pixels whose colour a target changes, counted for the loss checks: how a target
// turns colours into its own (PixelTarget), which rows a conversion keeps (ConvertedRows),
// and the one pass over a picture that counts them, with the largest change.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "picture/BmpImage.h"

namespace pixmill {

// How a target turns every pixel colour into one of its own by a fixed rule: the value it
// stores for a colour 0x00RRGGBB, and the colour (low 24 bits) that value shows as.
struct PixelTarget {
    enum class Rule {
        // Each component of the shown colour follows that component alone, except that a
        // colour whose components all drop to 0 may be stored otherwise (the darkest blue
        // instead of black for every colour but 0): that case asks the target itself.
        EachComponent,
        // The value is nonzero when any component alone makes it so (a lit dot), else 0;
        // every nonzero value shows as value 1 does (white, say), 0 as itself (black).
        LitByAnyComponent,
    };

    uint32_t (*toValue)(uint32_t color);
    uint32_t (*toColor)(uint32_t value);
    Rule rule;
    // How the warning names the target's colours: "pixels have no exact match in the 8
    // colours of MZ-2200 8 色"; empty for targets that store colours themselves: "pixels
    // have colours that GBA/NDS 32768 色 does not store exactly".
    std::string_view colorsName;
};

// The rows a conversion turns into data: in every band of `period` rows from the top, the
// rows `keptRows` (counted from the band's top); every row when `keptRows` is empty.
struct ConvertedRows {
    std::span<const int> keptRows = {};
    int period = 1;

    bool Keeps(int y) const;
};

// Pixels whose colour the target changes, and the largest change (squared, so that the
// pass over the pixels takes no square roots).
struct InexactPixels {
    uint64_t pixels = 0;
    uint32_t largestSquared = 0;

    void Add(uint32_t squared, uint64_t count);
    void Add(const InexactPixels& other);
    bool operator==(const InexactPixels&) const = default;
};

// The converted pixels of `picture` whose colour `target` changes. Pictures with a colour
// table look at each table colour once, weighed by its pixels.
InexactPixels CountInexactPixels(const BmpImage& picture, const PixelTarget& target,
                                 const ConvertedRows& rows);

}  // namespace pixmill
