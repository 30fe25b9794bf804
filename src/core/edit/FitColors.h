// The colours a fitted picture may take, and the search for the nearest of them in Oklab:
// a colour table's entries (the palette of the fit), or the levels of a colour grid.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "base/ColorModel.h"
#include "edit/Oklab.h"

namespace pixmill {

// One colour in the three forms the fitting works with.
struct FitColor {
    uint32_t rgb = 0;
    LinearRgb linear;
    Oklab lab;
};
FitColor MakeFitColor(uint32_t rgb);

// The nearest of a set of colours to a point in Oklab. Ties go to the lower position in
// the given order. Two searches give the same answers: one looks only at the colours,
// sorted by lightness, whose lightness alone is not already farther than the best found;
// the other measures every colour, four at a time, which small sets make cheaper than
// finding where to start and when to stop.
class CNearestColor {
  public:
    explicit CNearestColor(std::span<const FitColor> colors);
    // Position in the given colours; the set must not be empty. The cheaper of the two
    // searches for the set's size.
    int Nearest(const Oklab& lab) const;
    // Each search on its own.
    int NearestByLightness(const Oklab& lab) const;
    int NearestOfAll(const Oklab& lab) const;
    // Whether Nearest measures every colour.
    bool MeasuresAll() const { return m_measureAll; }

  private:
    struct Entry {
        Oklab lab;
        int position;
    };
    std::vector<Entry> m_entries;  // by lightness
    // Every colour in the given order, a component to an array, filled up to a multiple
    // of four with copies of the first colour (which win no tie against it).
    std::vector<float> m_L;
    std::vector<float> m_a;
    std::vector<float> m_b;
    bool m_measureAll = false;
};

// The levels of each component of a colour grid, as sRGB bytes and in linear light.
class CColorGrid {
  public:
    explicit CColorGrid(ComponentBits bits);

    // The grid colour nearest to `rgb`, component by component.
    uint32_t Snap(uint32_t rgb) const;
    // The grid colours around a point in Oklab (the two levels below and above each
    // component's value), nearest first by Oklab; `avoidBlack` leaves pure black out while
    // another candidate exists.
    uint32_t SnapOklab(const Oklab& lab, bool avoidBlack) const;
    // Component c (0 red, 1 green, 2 blue): the levels around a linear value, as positions
    // below (or equal) and above, and how far the value lies from the lower to the upper.
    struct Bracket {
        uint8_t low;
        uint8_t high;
        float fraction;
    };
    Bracket Around(int c, float linear) const;
    // The sRGB byte of component c's level at `position` (ascending).
    uint8_t Level(int c, int position) const {
        return m_levels[static_cast<size_t>(c)][static_cast<size_t>(position)];
    }
    // The number of levels of the component that has fewest.
    int FewestLevels() const;
    // The widest step between two neighbouring levels of a component, in linear light.
    float WidestGap() const;
    // The grid's darkest colour other than black (for targets where black is transparent).
    uint32_t DarkestNotBlack() const;

  private:
    std::array<std::vector<uint8_t>, 3> m_levels;    // ascending
    std::array<std::vector<float>, 3> m_linear;      // the same in linear light
    std::array<std::array<uint8_t, 256>, 3> m_snap;  // each byte's nearest level
};

}  // namespace pixmill
