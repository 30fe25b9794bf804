/*
 * Fits a picture to a target colour model. CheckSettings validates the request and trims the frame
 * to whole cells. Unless the target takes direct grid colours with no count, a first pass counts
 * colours into a histogram (grid colours snapped first) and picks a palette: either from a fixed
 * table or on the grid, with black reserved for hidden pixels where black is transparent.
 * MakeResult makes an indexed 4- or 8-bit picture, or a 24-bit one. A second pass runs each row
 * through CRowFitter and stores the table index or colour it gives. Progress counts rows, in one
 * pass or two.
 */
#include "edit/Fit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "edit/FitDither.h"
#include "edit/FitPalette.h"
#include "picture/PixelRows.h"

namespace pixmill {

namespace {

// DitherModeFromName lowercases only the name it is given, so every entry here must be all
// lowercase to be found.
constexpr std::array<DitherModeName, 7> kDitherModeNames = {{
    {"default", DitherMode::Default},
    {"none", DitherMode::None},
    {"bayer2", DitherMode::Bayer2},
    {"bayer4", DitherMode::Bayer4},
    {"bayer8", DitherMode::Bayer8},
    {"floyd", DitherMode::Floyd},
    {"atkinson", DitherMode::Atkinson},
}};

// The cap on colours asked for when the model has no palette (MaxFitColors).
constexpr int kMostDirectColors = 256;

// What the fitted picture's pixels may be: palette positions (with the colour table the
// picture gets and the index each position stands at), or grid colours.
struct FitTarget {
    std::vector<FitColor> palette;  // empty for direct colour on the grid
    // -1 when no position is kept for hidden pixels.
    int transparentIndex = -1;      // the palette position hidden pixels take
    std::vector<uint32_t> table;    // the colour table of the result
    std::vector<uint8_t> indexOf;   // table index of each palette position
    bool indexed = true;            // false: 24 bits
    // With no dithering on a grid, each pixel is put on the grid before its nearest entry
    // is looked for: a picture whose grid colours all have their entries comes out as on
    // the grid alone, and a photograph's near-black stays black.
    bool snapFirst = false;
};

// The picture's rows with the mask's verdict on each pixel.
class CMaskedRows {
  public:
    // Without a mask, m_mask and m_opaque stay empty, so Opaque() is empty and AnyHidden() is
    // false.
    CMaskedRows(const BmpImage& source, const BmpImage* mask, int width)
        : m_rows(source), m_colors(static_cast<size_t>(width)) {
        if (mask == nullptr) return;
        m_mask.emplace_back(*mask);
        m_maskColors.resize(m_colors.size());
        m_opaque.resize(m_colors.size());
    }
    // Must be called for a row before Colors, Opaque or AnyHidden describe it.
    void Read(int y) {
        m_rows.ReadColors(y, m_colors);
        if (m_mask.empty()) return;
        m_mask[0].ReadColors(y, m_maskColors);
        for (size_t x = 0; x < m_opaque.size(); ++x) {
            // A pixel is shown where the mask colour's lowest byte is non-zero, so any mask pixel
            // whose lowest byte is 0 hides its pixel.
            m_opaque[x] = (m_maskColors[x] & 0xFF) != 0 ? 1 : 0;
        }
    }
    std::span<const uint32_t> Colors() const { return m_colors; }
    // Empty when every pixel is shown.
    std::span<const uint8_t> Opaque() const { return m_opaque; }
    bool AnyHidden() const {
        // Scans the current row only; FitPicture ORs the result over all rows.
        return std::find(m_opaque.begin(), m_opaque.end(), 0) != m_opaque.end();
    }

  private:
    CPixelRows m_rows;
    std::vector<CPixelRows> m_mask;  // one, or none
    std::vector<uint32_t> m_colors;
    std::vector<uint32_t> m_maskColors;
    std::vector<uint8_t> m_opaque;
};

struct Frame {
    int width;
    int height;
    int wanted;  // colours asked for
    DitherMode mode;
};

Status CheckSettings(const BmpImage& source, const ColorModel& model, const FitSettings& settings,
                     Frame& frame) {
    if (settings.strengthPercent < 0 || settings.strengthPercent > 100) {
        return Status::Error("the dither strength " + std::to_string(settings.strengthPercent) +
                             " is outside 0 to 100");
    }
    const int most = MaxFitColors(model);
    // 0 asks for the model's own count. 1 is refused because a fit needs at least two colours. For
    // example, a 16-colour model accepts 0 and 2 to 16.
    if (settings.colors < 0 || settings.colors == 1 || settings.colors > most) {
        return Status::Error(std::to_string(settings.colors) +
                             " colours cannot be asked for: the target takes 2 to " +
                             std::to_string(most));
    }
    const int width = source.Width();
    const int height = source.Height();
    if (width < model.cellWidth || height < model.cellHeight) {
        return Status::Error("the picture is " + std::to_string(width) + " x " +
                             std::to_string(height) + ", smaller than the target's " +
                             std::to_string(model.cellWidth) + " x " +
                             std::to_string(model.cellHeight) + " cell");
    }
    // The frame drops the partial cell at the right and bottom. For example, a width of 321 with
    // 8-pixel cells gives 320.
    frame.width = width - width % model.cellWidth;
    frame.height = height - height % model.cellHeight;
    frame.wanted = settings.colors != 0 ? settings.colors : model.colors;
    frame.mode = settings.mode;
    // Default resolves to Bayer4 for character models and to Floyd error diffusion for the others.
    if (frame.mode == DitherMode::Default) {
        frame.mode = model.characters ? DitherMode::Bayer4 : DitherMode::Floyd;
    }
    return Status::Ok();
}

// The colours of a fixed table, each once, in table order, with their first positions.
void DistinctFixedColors(const ColorModel& model, std::vector<FitColor>& colors,
                         std::vector<int>& positions) {
    // Each colour is kept once, at its first table position. For example, a table with black at 0
    // and at 8 yields black with position 0. The top byte is masked off, so entries that differ
    // only there also count as one.
    for (int i = 0; i < model.fixedCount; ++i) {
        const uint32_t rgb = model.fixedColor(i) & 0xFFFFFF;
        const bool seen = std::any_of(colors.begin(), colors.end(),
                                      [rgb](const FitColor& c) { return c.rgb == rgb; });
        if (seen) continue;
        colors.push_back(MakeFitColor(rgb));
        positions.push_back(i);
    }
}

FitTarget FixedTarget(std::span<const CColorHistogram::Bin> bins, const ColorModel& model,
                      int wanted) {
    std::vector<FitColor> candidates;
    std::vector<int> positions;
    DistinctFixedColors(model, candidates, positions);
    FitTarget target;
    // chosen holds indexes into candidates.
    std::vector<int> chosen = ChooseFixedColors(bins, wanted, candidates);
    // Even when nothing is chosen, the first distinct table colour is kept, so the palette always
    // has at least one entry.
    if (chosen.empty()) chosen.push_back(0);
    // With keepTableOrder the result's table is the whole fixed table, and indexOf points to each
    // chosen colour's original position. Otherwise the table holds only the chosen colours, in
    // chosen order, indexed 0, 1, 2 and so on.
    if (model.keepTableOrder) {
        for (int i = 0; i < model.fixedCount; ++i) {
            target.table.push_back(model.fixedColor(i) & 0xFFFFFF);
        }
    }
    for (const int c : chosen) {
        const FitColor& color = candidates[static_cast<size_t>(c)];
        target.palette.push_back(color);
        if (model.keepTableOrder) {
            target.indexOf.push_back(static_cast<uint8_t>(positions[static_cast<size_t>(c)]));
        } else {
            target.indexOf.push_back(static_cast<uint8_t>(target.table.size()));
            target.table.push_back(color.rgb);
        }
    }
    return target;
}

FitTarget GridTarget(std::span<const CColorHistogram::Bin> bins, const ColorModel& model,
                     const Frame& frame, bool anyHidden) {
    FitTarget target;
    // Where black is transparent, it is the hidden pixels' entry and no opaque pixel's.
    const bool reserveBlack = model.blackIsTransparent && anyHidden;
    // One fewer is asked for when black is reserved, so that black plus the chosen colours still
    // makes the count wanted. For example, 16 wanted gives 15 chosen plus black at 0.
    target.palette = ChooseGridPalette(bins, frame.wanted - (reserveBlack ? 1 : 0), model.grid,
                                       model.blackIsTransparent);
    // Only with no dithering are pixels snapped before the fitter; see snapFirst.
    target.snapFirst = frame.mode == DitherMode::None;
    // Black goes first either as the hidden pixels' entry or as the only colour when the grid gave
    // none. Each palette position then maps to the same table index.
    if (reserveBlack || target.palette.empty()) {
        target.palette.insert(target.palette.begin(), MakeFitColor(0));
        if (reserveBlack) target.transparentIndex = 0;
    }
    for (size_t i = 0; i < target.palette.size(); ++i) {
        target.indexOf.push_back(static_cast<uint8_t>(i));
        target.table.push_back(target.palette[i].rgb);
    }
    // A model with no palette still gets a limited palette here when a count was given, but the
    // result is 24-bit, with each pixel taking its palette entry's colour.
    target.indexed = model.palette != ColorModel::Palette::None;
    return target;
}

// The colours of a row put on the grid, each component to its nearest level.
std::span<const uint32_t> SnapRow(const CColorGrid& grid, std::span<const uint32_t> colors,
                                  std::vector<uint32_t>& snapped) {
    // snapped must hold at least colors.size() entries; the returned span covers the whole of
    // snapped, which FitPicture sizes to the frame width like the rows.
    for (size_t x = 0; x < colors.size(); ++x) {
        snapped[x] = grid.Snap(colors[x]);
    }
    return snapped;
}

// Any bit count other than 8 is treated as 4 bits: the even x takes the high nibble of byte x / 2
// and the odd x the low nibble. For example, x = 3 goes to the low nibble of byte 1.
void PutIndex(uint8_t* row, int bits, int x, uint8_t index) {
    if (bits == 8) {
        row[x] = index;
        return;
    }
    uint8_t& byte = row[x / 2];
    byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | index << 4)
                      : static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F));
}

// Stored in BGR byte order, as in the 24-bit rows.
void PutColor(uint8_t* row, int x, uint32_t rgb) {
    uint8_t* p = row + 3 * static_cast<size_t>(x);
    p[0] = static_cast<uint8_t>(rgb);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb >> 16);
}

std::unique_ptr<BmpImage> MakeResult(const Frame& frame, const FitTarget& target) {
    if (!target.indexed) return BmpImage::CreateStandard24(frame.width, frame.height);
    const int colors = static_cast<int>(target.table.size());
    std::unique_ptr<BmpImage> image =
        BmpImage::Create(frame.width, frame.height, colors <= 16 ? 4 : 8, colors);
    // The image check stops the palette loop when Create fails, so null is returned to the caller.
    for (int i = 0; image && i < colors; ++i) {
        image->SetPaletteColor(i, target.table[static_cast<size_t>(i)]);
    }
    return image;
}

}  // namespace

std::span<const DitherModeName> DitherModeNames() {
    return kDitherModeNames;
}

// Matching ignores the case of `name`, and the lengths must be equal, so "Floyd" matches but "flo"
// does not.
std::optional<DitherMode> DitherModeFromName(std::string_view name) {
    for (const DitherModeName& entry : kDitherModeNames) {
        if (std::equal(
                name.begin(), name.end(), entry.name.begin(), entry.name.end(),
                [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == y; })) {
            return entry.mode;
        }
    }
    return std::nullopt;
}

int MaxFitColors(const ColorModel& model) {
    return model.palette == ColorModel::Palette::None ? kMostDirectColors : model.colors;
}

Status FitPicture(const BmpImage& source, const BmpImage* mask, const ColorModel& model,
                  const FitSettings& settings, std::unique_ptr<BmpImage>& result,
                  const ProgressCallback& progress) {
    Frame frame{};
    if (Status checked = CheckSettings(source, model, settings, frame); !checked) return checked;
    // Direct grid colour with no count asked needs no palette, so the counting pass is skipped.
    const bool onGrid = model.palette == ColorModel::Palette::None && settings.colors == 0;
    // One step per row for each pass. For example, a frame 200 high reports 400 steps with a
    // palette and 200 on the grid.
    const uint64_t total = static_cast<uint64_t>(frame.height) * (onGrid ? 1 : 2);
    uint64_t done = 0;
    const auto step = [&] { return !progress || progress(++done, total); };
    const Status stopped = Status::Error("the fit was stopped");

    CMaskedRows rows(source, mask, frame.width);
    const CColorGrid grid(model.grid);
    std::vector<uint32_t> snapped(static_cast<size_t>(frame.width));
    const bool fixed = model.palette == ColorModel::Palette::Fixed;
    FitTarget target;
    // Stays false for direct grid colour, so MakeResult makes a 24-bit picture; GridTarget and
    // FixedTarget set their own value.
    target.indexed = false;
    if (!onGrid) {
        CColorHistogram histogram;
        bool anyHidden = false;
        for (int y = 0; y < frame.height; ++y) {
            rows.Read(y);
            // On a grid each pixel counts as its own grid colour.
            histogram.Add(fixed ? rows.Colors() : SnapRow(grid, rows.Colors(), snapped),
                          rows.Opaque());
            anyHidden = anyHidden || rows.AnyHidden();
            if (!step()) return stopped;
        }
        const std::vector<CColorHistogram::Bin> bins = histogram.Bins();
        target = fixed ? FixedTarget(bins, model, frame.wanted)
                       : GridTarget(bins, model, frame, anyHidden);
    }
    std::unique_ptr<BmpImage> image = MakeResult(frame, target);
    if (!image) return Status::Error("cannot make the fitted picture");
    // The grid-only fitter chooses grid colours directly; the other one chooses positions in
    // target.palette, keeping transparentIndex for hidden pixels.
    CRowFitter fitter = onGrid ? CRowFitter(frame.mode, settings.strengthPercent, model.grid,
                                            model.blackIsTransparent, frame.width)
                               : CRowFitter(frame.mode, settings.strengthPercent, target.palette,
                                            target.transparentIndex, model.grid, frame.width);
    std::vector<uint32_t> values(static_cast<size_t>(frame.width));
    const int bits = image->BitCount();
    for (int y = 0; y < frame.height; ++y) {
        rows.Read(y);
        fitter.Fit(y, target.snapFirst ? SnapRow(grid, rows.Colors(), snapped) : rows.Colors(),
                   rows.Opaque(), values);
        uint8_t* row = image->Row(y);
        for (int x = 0; x < frame.width; ++x) {
            // The fitter's value is a colour on the grid and a palette position otherwise.
            const uint32_t value = values[static_cast<size_t>(x)];
            if (onGrid) {
                PutColor(row, x, value);
            } else if (target.indexed) {
                // The position is turned into the result table's index, which differs from the
                // position only for fixed tables kept in table order.
                PutIndex(row, bits, x, target.indexOf[value]);
            } else {
                PutColor(row, x, target.palette[value].rgb);
            }
        }
        if (!step()) return stopped;
    }
    // `result` is changed only on success; a stop or failure leaves it as it was.
    result = std::move(image);
    return Status::Ok();
}

}  // namespace pixmill
