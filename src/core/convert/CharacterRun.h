// The run of a character format as its tile options ask: every cell as a character, or
// each character once (mirror images too, with flips) with the map that places them. The
// run decides which characters there are before anything is written, so a picture that
// needs more characters than the map addresses (or than the user allows) is refused with
// no file made; the format then writes each character its own way, and the run ends with
// the map and the summary.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "base/TileMap.h"
#include "convert/CellWalker.h"
#include "convert/TileSet.h"

namespace pixmill {

class CConversionJob;

// What a character format is to its run: its map's facts and the bits of each pixel's
// colour index that it stores (which decide when two cells are the same character).
struct CharacterMapping {
    const TileMapFacts& map;
    int codeBits;
};

class CCharacterRun {
  public:
    // Walks the cells (unless every cell is a character anyway) and checks the limits; a
    // refusal fails the job.
    CCharacterRun(CConversionJob& job, const CharacterMapping& mapping);

    bool Refused() const { return m_bRefused; }
    // The characters the format writes.
    int64_t Count() const { return m_nCount; }
    // Hands each character to `put` with its number, in order; stops early when the job
    // says so.
    void ForEach(const std::function<void(const CCell& character, int64_t number)>& put);
    // Writes the map, when asked for, and hands the summary to the job.
    void Finish();

  private:
    bool CheckLimits();
    bool Refuse(const std::string& why);

    CConversionJob& m_job;
    CharacterMapping m_mapping;
    CellGrid m_grid;
    std::optional<CTileSet> m_set;  // none when every cell is a character
    int64_t m_nCount = 0;
    bool m_bRefused = false;
};

}  // namespace pixmill
