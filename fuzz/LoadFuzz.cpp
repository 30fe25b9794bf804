// The loader targets: any bytes through the BMP or the PNG loader, as picture and as mask.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTargets.h"
#include "picture/PngBuffer.h"
#include "picture/PngConvert.h"
#include "picture/RowsReady.h"

namespace pixmill::fuzz {

namespace {

// Pictures up to 16384 pixels (128 x 128, 16384 x 1 ...); larger ones only take longer
// through the same code.
constexpr int64_t kLoadCap = int64_t{1} << 14;

// Both loads see the same bytes, so they agree; the mask is always a 24-bit grey or colour
// block of the picture's size.
void RequireSameOutcome(const CPIXMILLDoc& doc, const Status& picture, const Status& mask,
                        const char* name) {
    Require(picture.ok == mask.ok, "a file loads as the mask exactly when it loads as the picture");
    if (!picture) {
        Require(picture.message.starts_with(std::string(name) + ": "), "a refusal names the file");
        return;
    }
    const BmpImage* bitmap = doc.GetBitmap();
    const BmpImage* maskImage = doc.GetMask();
    Require(bitmap != nullptr && maskImage != nullptr, "a loaded file gives a block");
    Require(doc.GetBitCount() == bitmap->BitCount(), "the document's depth is the block's");
    Require(doc.GetPictureWidth() == bitmap->Width(), "the document's width is the block's");
    Require(maskImage->BitCount() == 24, "a mask is a 24-bit block");
    Require(maskImage->Width() == bitmap->Width() && maskImage->Height() == bitmap->Height(),
            "the mask has the picture's size");
}

// Saving a loaded block as PNG and loading that file again gives the same block, except
// that a picture's black pixels come back as (1, 1, 1): opaque black is kept apart from
// transparency on loading.
void RequirePngRoundTrip(const BmpImage& block, bool isPicture) {
    std::vector<uint8_t> saved;
    std::string error;
    Require(EncodeBlockAsPng(block, saved, error), "a loaded block can be saved as PNG");
    CPngBuffer png;
    Require(png.Decode(saved.data(), saved.size()), "a saved PNG loads again");
    const std::unique_ptr<BmpImage> reloaded = BuildBlockFromPng(png, isPicture);
    Require(reloaded && reloaded->Width() == block.Width() && reloaded->Height() == block.Height(),
            "a saved PNG has the block's size");
    for (int32_t y = 0; y < block.Height(); ++y) {
        const uint8_t* before = block.Row(y);
        const uint8_t* after = reloaded->Row(y);
        for (int32_t x = 0; x < block.Width(); ++x, before += 3, after += 3) {
            const bool black = before[0] == 0 && before[1] == 0 && before[2] == 0;
            const uint8_t kept[3] = {before[0], before[1], before[2]};
            const uint8_t one[3] = {1, 1, 1};
            Require(std::memcmp(after, isPicture && black ? one : kept, 3) == 0,
                    "a saved PNG loads back to the same colours");
        }
    }
}

// The load that hands its block over as soon as the header is read (to a conversion that
// reads the rows as they come) ends as the whole load does: the same block, or the same
// message, and its rows end as loaded exactly when it succeeds.
void RequireSamePublishedLoad(std::span<const uint8_t> input, const Status& whole,
                              const BmpImage* wholeBlock) {
    std::shared_ptr<const BmpImage> block;
    std::shared_ptr<const CRowsReady> rows;
    std::string error;
    const bool ok = DecodePngPublishingRows(
        input.data(), input.size(), /*isPicture=*/true,
        [&](std::shared_ptr<const BmpImage> handed, std::shared_ptr<const CRowsReady> ready) {
            block = std::move(handed);
            rows = std::move(ready);
            return Status::Ok();
        },
        error);
    Require(ok == whole.ok, "a published load succeeds exactly when the whole load does");
    Require(rows == nullptr || rows->WaitForEnd() == ok, "the rows end as the load does");
    if (!ok) {
        Require("fuzz.png: " + error == whole.message, "a published load fails with the message");
        return;
    }
    Require(block && wholeBlock && block->Size() == wholeBlock->Size() &&
                std::memcmp(block->Data(), wholeBlock->Data(), block->Size()) == 0,
            "a published load builds the same block");
}

}  // namespace

int FuzzBmpLoad(std::span<const uint8_t> input) {
    if (!StatedSizeFits(input, /*png=*/false, kLoadCap)) return 0;
    CPIXMILLDoc doc;
    const Status picture = LoadInto(doc, input, /*png=*/false, /*show=*/0);
    const Status mask = LoadInto(doc, input, /*png=*/false, /*show=*/1);
    RequireSameOutcome(doc, picture, mask, "fuzz.bmp");
    return 0;
}

int FuzzPngLoad(std::span<const uint8_t> input) {
    if (!StatedSizeFits(input, /*png=*/true, kLoadCap)) return 0;
    CPIXMILLDoc doc;
    const Status picture = LoadInto(doc, input, /*png=*/true, /*show=*/0);
    const Status mask = LoadInto(doc, input, /*png=*/true, /*show=*/1);
    RequireSameOutcome(doc, picture, mask, "fuzz.png");
    RequireSamePublishedLoad(input, picture, doc.GetBitmap());
    if (!picture) return 0;
    Require(doc.GetBitCount() == 24, "a PNG picture is a 24-bit block");
    RequirePngRoundTrip(*doc.GetBitmap(), /*isPicture=*/true);
    RequirePngRoundTrip(*doc.GetMask(), /*isPicture=*/false);
    return 0;
}

}  // namespace pixmill::fuzz
