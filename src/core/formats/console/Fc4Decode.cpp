// FC data read back, and what an FC conversion drops.
#include <string>

#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/console/Fc4.h"
#include "formats/console/MapDecode.h"
#include "picture/DibAccess.h"

namespace pixmill {

namespace {

// The 64 pixel codes of each 16-byte character: plane 0 gives bit 0, plane 1 bit 1.
std::vector<uint8_t> CharacterCodes(std::span<const uint8_t> data) {
    // Integer division would drop trailing bytes, but BuildPicture rejects data that is not a
    // whole number of characters before calling this.
    const size_t characters = data.size() / kFcCharacterBytes;
    std::vector<uint8_t> codes(characters * 64);
    for (size_t n = 0; n < characters; ++n) {
        const uint8_t* character = data.data() + n * kFcCharacterBytes;
        for (size_t j = 0; j < 8; ++j) {
            for (size_t k = 0; k < 8; ++k) {
                // The leftmost pixel is each row byte's most significant bit. For example, plane-0
                // row 0x80 with plane-1 row 0x80 gives pixel 0 the code 3 and pixels 1 to 7 the
                // code 0.
                const unsigned bit = 7 - static_cast<unsigned>(k);
                // Codes are stored character after character, 64 each, row by row, which is the
                // layout PlaceMappedCharacters expects.
                codes[n * 64 + j * 8 + k] = static_cast<uint8_t>(
                    ((character[j] >> bit) & 1) | ((character[8 + j] >> bit) & 1) << 1);
            }
        }
    }
    return codes;
}

// The four FC numbers become picture colours through FcDecodeColor, so the colour table holds the
// colours a new conversion would map back to the same numbers.
std::unique_ptr<BmpImage> MakeFcPicture(const CDecodeJob& job, int width, int height,
                                        std::span<const uint8_t> palette, Status& status) {
    std::vector<uint32_t> colors;
    for (const uint8_t number : palette) {
        colors.push_back(FcDecodeColor(number));
    }
    std::unique_ptr<BmpImage> picture =
        MakeIndexedPicture(width, height, IndexBitsFor(kFcPaletteBytes), colors, status);
    // The builder's message is reported again through the job's error.
    if (!picture) status = job.Error(status.message);
    return picture;
}

// The characters of `data`, laid out `across` to a row or, with a map, where its cells
// say, as a 4-bit picture. `width` is the picture's width in pixels.
Status BuildPicture(CDecodeJob& job, std::span<const uint8_t> data, int width,
                    std::span<const uint8_t> palette) {
    // This check must come before CharacterCodes, which would otherwise silently drop the leftover
    // bytes.
    if (data.size() % kFcCharacterBytes != 0) {
        return job.Error("the data is not a whole number of 16-byte characters");
    }
    const std::vector<uint8_t> codes = CharacterCodes(data);
    Status status;
    // With a map, the picture's size comes from the layout ReadTileMap builds rather than from
    // laying characters out in rows.
    if (!job.Tiles().mapPath.empty()) {
        MapLayout layout;
        if (status = ReadTileMap(job, *kFc4Format.TileMap(), width, layout); !status) return status;
        std::unique_ptr<BmpImage> picture =
            MakeFcPicture(job, layout.width, layout.height, palette, status);
        if (!picture) return status;
        if (status = PlaceMappedCharacters(job, layout, codes, *picture); !status) return status;
        job.SetPicture(std::move(picture));
        return Status::Ok();
    }
    // For example, a width of 128 gives 16 characters across, and 32 characters then make 2 rows,
    // a 128 x 16 picture.
    const size_t across = static_cast<size_t>(width / 8);
    const size_t characters = data.size() / kFcCharacterBytes;
    // Empty data is an error, because a picture needs at least one row of characters.
    if (characters == 0 || characters % across != 0) {
        return job.Error(std::to_string(characters) + " characters do not fill whole rows of " +
                         std::to_string(across));
    }
    const int down = static_cast<int>(characters / across);
    std::unique_ptr<BmpImage> picture =
        MakeFcPicture(job, 8 * static_cast<int>(across), 8 * down, palette, status);
    if (!picture) return status;
    // Without a map, characters fill the picture in reading order: left to right, then down.
    for (size_t n = 0; n < characters; ++n) {
        const int left = 8 * static_cast<int>(n % across);
        const int top = 8 * static_cast<int>(n / across);
        for (int i = 0; i < 64; ++i) {
            SetIndex(*picture, left + i % 8, top + i / 8, codes[n * 64 + static_cast<size_t>(i)]);
        }
    }
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

Status DecodeBinary(CDecodeJob& job) {
    std::vector<uint8_t> dat;
    // The palette comes from the side file. Only its first four bytes are used, and any extra
    // bytes are ignored.
    if (Status status = job.ReadSideFile(kFcPaletteExtension, dat); !status) return status;
    if (dat.size() < kFcPaletteBytes) return job.Error("the .dat palette holds fewer than 4 bytes");
    int width = 0;
    // Binary data states no width, so none is passed, and the width must come from the job's
    // options.
    if (Status status = job.ResolveWidth(std::nullopt, width); !status) return status;
    if (width % 8 != 0) return job.Error("--width must be a multiple of 8 for FC characters");
    return BuildPicture(job, job.Main(), width, std::span(dat).first(kFcPaletteBytes));
}

// "// W x H dot" on the third line gives the width.
Status ReadHeader(CTextScanner& scanner, int& width) {
    // The first two header lines are skipped without being checked.
    scanner.ReadLine();
    scanner.ReadLine();
    int64_t w = 0;
    int64_t h = 0;
    if (Status status = scanner.Expect("// "); !status) return status;
    if (Status status = scanner.ReadNumber(w); !status) return status;
    if (Status status = scanner.Expect(" x "); !status) return status;
    if (Status status = scanner.ReadNumber(h); !status) return status;
    if (Status status = scanner.Expect(" dot"); !status) return status;
    // The width must be at least one character and no more than kMaxDimension.
    if (w < 8 || w > kMaxDimension) return scanner.Error("width must be 8 to 32768 dots");
    width = static_cast<int>(w);
    return Status::Ok();
}

// The values of a byte array; it must hold as many as it declares.
Status ToBytes(CTextScanner& scanner, const CArrayText& array, std::vector<uint8_t>& bytes) {
    bytes.assign(array.values.begin(), array.values.end());
    // A count that differs from the declared size is an error rather than being padded or cut.
    if (static_cast<int64_t>(bytes.size()) != array.declaredSize) {
        return scanner.Error("array " + array.name + " declares " +
                             std::to_string(array.declaredSize) + " values but holds " +
                             std::to_string(bytes.size()));
    }
    return Status::Ok();
}

Status DecodeCSource(CDecodeJob& job) {
    CTextScanner scanner(job.MainText(), job.InPath());
    int stated = 0;
    if (Status status = ReadHeader(scanner, stated); !status) return status;
    int width = 0;
    // The width stated in the header is passed as the stated value for ResolveWidth to settle
    // against the job's options.
    if (Status status = job.ResolveWidth(stated, width); !status) return status;
    CArrayText palette;
    CArrayText data;
    std::vector<uint8_t> paletteBytes;
    std::vector<uint8_t> dataBytes;
    // The last argument is the largest value accepted. 0x3F keeps palette entries within the 64 FC
    // colour numbers, and character bytes take any byte value.
    if (Status status = ReadCArray(scanner, palette, 0x3F); !status) return status;
    if (Status status = ToBytes(scanner, palette, paletteBytes); !status) return status;
    if (Status status = ReadCArray(scanner, data, 0xFF); !status) return status;
    if (Status status = ToBytes(scanner, data, dataBytes); !status) return status;
    // The palette array must hold exactly four values; the data array may be any whole number of
    // characters, which BuildPicture checks.
    if (paletteBytes.size() != kFcPaletteBytes) {
        return job.Error("the palette array holds " + std::to_string(paletteBytes.size()) +
                         " values, not 4");
    }
    return BuildPicture(job, dataBytes, width, paletteBytes);
}

}  // namespace

Status FcFormat::Decode(CDecodeJob& job) const {
    // The C kind decodes as source text; every other kind decodes as binary.
    return job.Kind() == FileKind::C ? DecodeCSource(job) : DecodeBinary(job);
}

void FcFormat::CheckLoss(const CLossInput& input, CLossReport& report) const {
    constexpr CellSize kCharacter{8, 8};
    ReportPartialCells(input, kCharacter, report);
    // This reports indexes that do not fit in 2 bits, that is, anything above 3.
    ReportIndexesAbove(input, 2, report, kCharacter);
    CDibAccess dib;
    dib.Attach(&input.picture);
    const std::array<uint8_t, 4> palette = MakeFcPalette(dib);
    std::vector<uint32_t> colors;
    std::vector<uint32_t> matched;
    // A picture with fewer than four colours has only the colours it holds compared.
    for (int i = 0; i < 4 && i < dib.GetColorCount(); ++i) {
        // Each colour against the one its number reads back as (pure black for 0x0F, pure
        // white for 0x30), so that only what a round trip changes is reported.
        colors.push_back(dib.GetPaletteColor(i));
        matched.push_back(FcDecodeColor(palette[static_cast<size_t>(i)]));
    }
    ReportInexactColors("FC palette", colors, matched, report);
}

}  // namespace pixmill
