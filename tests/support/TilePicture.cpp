/*
 * Builds the 32 x 16 test picture as a 4-bit BMP. Each pixel looks up its 8 x 8 cell in kCells and
 * mirrors its offset within that cell as the cell's flips say. Character then turns that offset
 * into an index into kPalette.
 */
#include "TilePicture.h"

#include "BmpFixture.h"

namespace pixmill::test {
namespace {

const std::vector<uint32_t> kPalette = {0x000000, 0xFFFFFF, 0x123456, 0xFF0000};

int Character(int character, int x, int y) {
    switch (character) {
        case 0:
            return x + y < 9 ? (3 * x + y) % 4 : 0;
        case 1:
            return y < 3 ? 3 : (x == y ? 1 : 0);
        default:
            return x % 7 == 0 || y % 7 == 0 ? 2 : 1;
    }
}

struct Placed {
    int character;
    bool flipX;
    bool flipY;
};

constexpr Placed kCells[2][4] = {
    {{0, false, false}, {1, false, false}, {0, true, false}, {0, false, false}},
    {{1, false, true}, {2, false, false}, {0, true, true}, {1, false, false}}};

}  // namespace

std::vector<uint8_t> MakeTilePicture() {
    return MakeBmpFile(kTilePictureWidth, kTilePictureHeight, 4, kPalette, [](int x, int y) {
        // Row y / 8 and column x / 8 pick the cell, so pixel (9, 3) falls in cell row 0, column 1,
        // which shows character 1 unflipped.
        const Placed& cell = kCells[y / 8][x / 8];
        return static_cast<uint32_t>(Character(cell.character, cell.flipX ? 7 - x % 8 : x % 8,
                                               cell.flipY ? 7 - y % 8 : y % 8));
    });
}

std::vector<CellPosition> TilePictureFirstCells(TileMode mode) {
    switch (mode) {
        case TileMode::All:
            return {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};
        case TileMode::Unique:
            return {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}};
        case TileMode::Flips:
            // Flips reaches here: with mirrored cells counted as repeats, only (0,0), (1,0) and
            // (1,1) are first appearances.
            break;
    }
    return {{0, 0}, {1, 0}, {1, 1}};
}

}  // namespace pixmill::test
