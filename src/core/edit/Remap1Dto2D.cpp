#include "edit/Remap1Dto2D.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "picture/DibAccess.h"

namespace pixmill {

namespace {

constexpr int kTile = 8;
// The dialog reads a line into a buffer of 1000 characters, the last kept for the
// terminating zero.
constexpr size_t kEditLineLimit = 999;

// The sheet's measures in tiles and bytes; all sizes in bytes are of unpadded rows.
struct TileSheet {
    int64_t tileBytes;      // one pixel row of a tile: 4 at 4 bits, 8 at 8 bits
    int64_t tilesAcross;    // tiles in a picture row
    int64_t charTilesWide;  // tiles in a character row
    int64_t charTilesHigh;  // tile rows in a character
    int64_t rowBytes;       // one picture row
    int64_t bandBytes;      // one row of characters
    int64_t bands;          // whole rows of characters in the picture
    int64_t charsPerBand;   // whole characters across
};

TileSheet MeasureSheet(const BmpImage& source, int charWidth, int charHeight, int64_t pixelBytes) {
    TileSheet sheet{};
    sheet.tileBytes = source.BitCount() == 8 ? 8 : 4;
    sheet.tilesAcross = source.Width() / kTile;
    sheet.charTilesWide = charWidth / kTile;
    sheet.charTilesHigh = charHeight / kTile;
    sheet.rowBytes = sheet.tileBytes * sheet.tilesAcross;
    sheet.bandBytes = kTile * sheet.charTilesHigh * sheet.rowBytes;
    sheet.bands = pixelBytes / sheet.bandBytes;
    sheet.charsPerBand = sheet.tilesAcross / sheet.charTilesWide;
    return sheet;
}

Status CheckSheet(const BmpImage& source, int charWidth, int charHeight) {
    const int bits = source.BitCount();
    if (bits != 4 && bits != 8) {
        return Status::Error("only 4- and 8-bit pictures are regrouped by tiles; this one is " +
                             std::to_string(bits) + "-bit");
    }
    if (charWidth < kTile || charHeight < kTile) {
        return Status::Error("the character size " + std::to_string(charWidth) + " x " +
                             std::to_string(charHeight) +
                             " is below one tile; width and height must be at least 8 pixels");
    }
    const int width = source.Width();
    if (width < kTile || width % kTile != 0) {
        return Status::Error("the picture is " + std::to_string(width) +
                             " pixels wide; its width must be a whole number of 8-pixel tiles");
    }
    return Status::Ok();
}

// Copies the tiles character by character from `in` to consecutive tile places of `out`.
void CopyTiles(const TileSheet& sheet, const std::vector<uint8_t>& in, std::vector<uint8_t>& out) {
    const size_t tileRow = static_cast<size_t>(sheet.tileBytes);
    const int64_t tileRowsStep = kTile * sheet.rowBytes;  // from one tile row to the next
    int64_t place = 0;
    for (int64_t band = 0; band < sheet.bands; ++band) {
        for (int64_t character = 0; character < sheet.charsPerBand; ++character) {
            for (int64_t i = 0; i < sheet.charTilesHigh; ++i) {
                for (int64_t j = 0; j < sheet.charTilesWide; ++j, ++place) {
                    const int64_t from = band * sheet.bandBytes +
                                         character * sheet.tileBytes * sheet.charTilesWide +
                                         i * tileRowsStep + j * sheet.tileBytes;
                    const int64_t to = place / sheet.tilesAcross * tileRowsStep +
                                       place % sheet.tilesAcross * sheet.tileBytes;
                    for (int k = 0; k < kTile; ++k) {
                        std::memcpy(out.data() + to + k * sheet.rowBytes,
                                    in.data() + from + k * sheet.rowBytes, tileRow);
                    }
                }
            }
        }
    }
}

}  // namespace

Status Remap1Dto2D(const BmpImage& source, int charWidth, int charHeight,
                   std::unique_ptr<BmpImage>& result) {
    if (Status sheetOk = CheckSheet(source, charWidth, charHeight); !sheetOk) return sheetOk;
    auto remapped = std::make_unique<BmpImage>(source);
    CDibAccess pixels;
    pixels.Attach(remapped.get());
    std::vector<uint8_t> in(static_cast<size_t>(pixels.GetImageSize()));
    pixels.CopyBitsOut(in);
    const TileSheet sheet =
        MeasureSheet(source, charWidth, charHeight, static_cast<int64_t>(in.size()));
    std::vector<uint8_t> out = in;  // places no tile reaches keep their pixels
    CopyTiles(sheet, in, out);
    pixels.CopyBitsIn(out);
    result = std::move(remapped);
    return Status::Ok();
}

int CharSizeFromText(std::string_view text) {
    text = text.substr(0, std::min(text.find_first_of("\r\n"), kEditLineLimit));
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    const bool negative = at < text.size() && text[at] == '-';
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    int64_t magnitude = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        magnitude = std::min<int64_t>(magnitude * 10 + (text[at] - '0'), int64_t{INT_MAX} + 1);
    }
    const int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, INT_MAX);
    return static_cast<int>(value);
}

int CharSizeAfterSpin(int value, int delta) {
    const int64_t stepped = int64_t{value} - delta;
    return static_cast<int>(std::clamp<int64_t>(stepped, 0, INT_MAX));
}

std::string CharSizeText(int value) {
    return std::to_string(value);
}

}  // namespace pixmill
