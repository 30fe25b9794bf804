// The edits as document operations: which members and enable flags each one changes, when
// each is refused, and that a refused or failed edit changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::LoadBytes;
using test::MakeBmpFile;

std::vector<uint8_t> FourBitBmp(int width = 16, int height = 8) {
    return MakeBmpFile(width, height, 4, {0x000000, 0xFFFFFF, 0x102030, 0x808080},
                       [](int x, int y) { return uint32_t(x + y) % 4; });
}

std::vector<uint8_t> Bmp24(int width, int height) {
    return MakeBmpFile(width, height, 24, {}, [](int x, int y) {
        return (static_cast<uint32_t>(x) * 0x1F3D5Bu + static_cast<uint32_t>(y) * 0x2B4D6Fu) &
               0xFFFFFF;
    });
}

class CountingObserver : public CDocumentObserver {
  public:
    void OnUpdateAllViews() override { ++updates; }
    void OnTitleChanged(const std::string&) override {}
    int updates = 0;
};

// Everything an edit may change, to compare a document before and after.
struct DocState {
    const BmpImage* bitmap;
    const BmpImage* mask;
    int imageSize, show, bitCount, pictureWidth, charWidth, charHeight;
    int convert, showBitmap, showMask, fit, oneDto2D, bmpExport, edit;

    explicit DocState(const CPIXMILLDoc& doc)
        : bitmap(doc.GetBitmap()),
          mask(doc.GetMask()),
          imageSize(doc.GetImageSize()),
          show(doc.GetShow()),
          bitCount(doc.GetBitCount()),
          pictureWidth(doc.GetPictureWidth()),
          charWidth(doc.GetCharWidth()),
          charHeight(doc.GetCharHeight()),
          convert(doc.GetEnableConvert()),
          showBitmap(doc.GetEnableShowBitmap()),
          showMask(doc.GetEnableShowMask()),
          fit(doc.GetEnableFit()),
          oneDto2D(doc.GetEnable1Dto2D()),
          bmpExport(doc.GetEnableBmpExport()),
          edit(doc.GetEnableEdit()) {}
    bool operator==(const DocState&) const = default;
};

struct NamedOperation {
    const char* name;  // as the messages begin
    std::function<Status(CPIXMILLDoc&)> run;
};

const std::vector<NamedOperation>& AllEdits() {
    static const std::vector<NamedOperation> edits = {
        {"1D to 2D", [](CPIXMILLDoc& doc) { return doc.On1Dto2D(16, 16); }},
        {"width x2", [](CPIXMILLDoc& doc) { return doc.OnWidthDouble(); }},
        {"height 1/2", [](CPIXMILLDoc& doc) { return doc.OnHeightHalf(); }},
        {"8 colours", [](CPIXMILLDoc& doc) { return doc.OnColor8(); }},
        {"2x2 dithering", [](CPIXMILLDoc& doc) { return doc.OnDither8(); }},
        {"make mask", [](CPIXMILLDoc& doc) { return doc.OnMakeMask(); }},
    };
    return edits;
}

// What each edit does to the members of a document holding a 16 x 8 4-bit picture
// (loaded from a file of `fileSize` bytes): the others keep their values.
struct FlagCase {
    size_t edit;  // in AllEdits()
    int bitCount;
    int pictureWidth;
    int imageSize;  // 0: the file's size, as loaded
    int oneDto2D;
    int bmpExport;
    bool newMask;
};

void PrintTo(const FlagCase& c, std::ostream* os) {
    *os << AllEdits()[c.edit].name;
}

class EditFlagsTest : public testing::TestWithParam<FlagCase> {};

TEST_P(EditFlagsTest, ChangeOnlyTheirMembers) {
    const FlagCase& c = GetParam();
    CPIXMILLDoc doc;
    CountingObserver observer;
    const std::vector<uint8_t> file = FourBitBmp(16, 8);
    ASSERT_TRUE(LoadBytes(doc, file, "pic.bmp"));
    doc.SetObserver(&observer);
    DocState expected(doc);
    const NamedOperation& edit = AllEdits()[c.edit];
    ASSERT_TRUE(edit.run(doc)) << edit.name;
    EXPECT_EQ(observer.updates, 1) << edit.name;

    expected.bitCount = c.bitCount;
    expected.pictureWidth = c.pictureWidth;
    expected.imageSize = c.imageSize == 0 ? static_cast<int>(file.size()) : c.imageSize;
    expected.oneDto2D = c.oneDto2D;
    expected.bmpExport = c.bmpExport;
    if (c.edit == 0) expected.charWidth = expected.charHeight = 16;
    ASSERT_NE(doc.GetBitmap(), nullptr);
    if (!c.newMask) expected.bitmap = doc.GetBitmap();  // a new block, checked below
    expected.mask = c.newMask ? doc.GetMask() : nullptr;
    EXPECT_TRUE(DocState(doc) == expected) << edit.name;
    EXPECT_EQ(doc.GetBitmap()->BitCount(), c.bitCount);
    EXPECT_EQ(doc.GetBitmap()->Width(), c.pictureWidth);
    if (c.newMask) {
        ASSERT_NE(doc.GetMask(), nullptr);
        EXPECT_EQ(doc.GetMask()->Width(), 16);
        EXPECT_EQ(doc.GetMask()->Height(), 8);
    }
}

// Stride of a 24-bit row: (3w + 3) & ~3. 16 x 8: 48; 32 x 8: 96; 16 x 4: 48.
INSTANTIATE_TEST_SUITE_P(
    FourBitPicture, EditFlagsTest,
    testing::Values(FlagCase{0, 4, 16, 0, 1, 1, false},             // only the tiles move
                    FlagCase{1, 24, 32, 54 + 8 * 96, 0, 0, false},  // width x2
                    FlagCase{2, 24, 16, 54 + 4 * 48, 0, 0, false},  // height 1/2
                    FlagCase{3, 24, 16, 54 + 8 * 48, 0, 0, false},  // rebuilt at 24 bits
                    FlagCase{4, 24, 16, 54 + 8 * 48, 0, 0, false},
                    FlagCase{5, 4, 16, 54 + 8 * 48, 1, 0, true}),  // the mask's size
    [](const testing::TestParamInfo<FlagCase>& info) { return std::to_string(info.index); });

// A 24-bit picture only has its pixels rewritten: its size as loaded stays.
TEST(EditDocumentTest, EightColoursOfA24BitPictureKeepTheLoadedSize) {
    for (const size_t edit : {size_t{3}, size_t{4}}) {
        CPIXMILLDoc doc;
        std::vector<uint8_t> file = Bmp24(5, 3);
        file.resize(file.size() + 10);  // bytes after the pixels, which the loader drops
        ASSERT_TRUE(LoadBytes(doc, file, "deep.bmp"));
        ASSERT_TRUE(AllEdits()[edit].run(doc));
        EXPECT_EQ(doc.GetImageSize(), static_cast<int>(file.size()));
        EXPECT_EQ(doc.GetBitCount(), 24);
    }
}

TEST(EditDocumentTest, EmptyDocumentRefusesEveryEdit) {
    CPIXMILLDoc doc;
    CountingObserver observer;
    doc.SetObserver(&observer);
    const DocState before(doc);
    for (const NamedOperation& edit : AllEdits()) {
        EXPECT_EQ(edit.run(doc).message, std::string(edit.name) + ": no picture is loaded");
    }
    EXPECT_TRUE(DocState(doc) == before);
    EXPECT_EQ(observer.updates, 0);
}

// A mask loaded into an empty document: width x2 (never disabled) doubles it alone; the
// other edits stay disabled as long as no picture was loaded.
TEST(EditDocumentTest, WithOnlyAMaskWidthDoubleTransformsTheMask) {
    CPIXMILLDoc doc;
    doc.OnShowMask();
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(6, 3), "mask.bmp"));
    const BmpImage* mask = doc.GetMask();
    for (const size_t edit : {size_t{0}, size_t{2}, size_t{3}, size_t{4}, size_t{5}}) {
        EXPECT_EQ(AllEdits()[edit].run(doc).message,
                  std::string(AllEdits()[edit].name) + ": no picture is loaded");
    }
    EXPECT_EQ(doc.GetMask(), mask);
    ASSERT_TRUE(doc.OnWidthDouble());
    ASSERT_NE(doc.GetMask(), nullptr);
    EXPECT_EQ(doc.GetMask()->Width(), 12);
    EXPECT_EQ(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetBitCount(), 0);
    EXPECT_EQ(doc.GetPictureWidth(), 0);
}

// After the picture was released (its flags stay set), the picture edits find nothing to
// work on, while height 1/2 still halves the mask.
TEST(EditDocumentTest, ReleasedPictureIsNotEditedButItsMaskIs) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 8), "pic.bmp"));
    ASSERT_TRUE(doc.OnMakeMask());
    doc.DeleteContents();
    ASSERT_EQ(doc.GetBitmap(), nullptr);
    ASSERT_EQ(doc.GetEnableEdit(), 1);
    for (const size_t edit : {size_t{0}, size_t{3}, size_t{4}, size_t{5}}) {
        EXPECT_EQ(AllEdits()[edit].run(doc).message,
                  std::string(AllEdits()[edit].name) + ": no picture is loaded");
    }
    ASSERT_TRUE(doc.OnHeightHalf());
    EXPECT_EQ(doc.GetMask()->Height(), 4);
    EXPECT_EQ(doc.GetBitCount(), 4);
}

TEST(EditDocumentTest, PictureAndMaskAreResizedEachByItsOwnSize) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 8), "pic.bmp"));
    doc.OnShowMask();
    ASSERT_TRUE(LoadBytes(doc, Bmp24(5, 7), "mask.bmp"));
    doc.OnShowBitmap();
    ASSERT_TRUE(doc.OnWidthDouble());
    ASSERT_TRUE(doc.OnHeightHalf());
    EXPECT_EQ(doc.GetBitmap()->Width(), 32);
    EXPECT_EQ(doc.GetBitmap()->Height(), 4);
    EXPECT_EQ(doc.GetMask()->Width(), 10);
    EXPECT_EQ(doc.GetMask()->Height(), 3);
    EXPECT_EQ(doc.GetPictureWidth(), 32);
    EXPECT_EQ(doc.GetImageSize(), 54 + 4 * 96);
}

// A mask made from the picture goes through width x2 and height 1/2 alike: it stays the
// mask of the edited picture.
TEST(EditDocumentTest, MadeMaskFollowsThePicture) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(6, 5), "pic.bmp"));
    ASSERT_TRUE(doc.OnMakeMask());
    ASSERT_TRUE(doc.OnWidthDouble());
    ASSERT_TRUE(doc.OnHeightHalf());
    const BmpImage maskOfEdited = *doc.GetMask();
    ASSERT_TRUE(doc.OnMakeMask());  // made again: it replaces the first
    ASSERT_EQ(doc.GetMask()->Size(), maskOfEdited.Size());
    EXPECT_TRUE(std::equal(maskOfEdited.Data(), maskOfEdited.Data() + maskOfEdited.Size(),
                           doc.GetMask()->Data()));
}

// Width x2 builds the picture, then refuses the mask, which would be too wide: neither
// changes.
TEST(EditDocumentTest, AnEditThatFailsHalfwayChangesNothing) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16384, 1), "pic.bmp"));
    doc.OnShowMask();
    ASSERT_TRUE(LoadBytes(doc, Bmp24(20000, 1), "mask.bmp"));
    doc.OnShowBitmap();
    const DocState before(doc);
    const Status status = doc.OnWidthDouble();
    EXPECT_EQ(status.message.rfind("width x2 of the mask: picture too large (40000 x 1;", 0), 0u)
        << status.message;
    EXPECT_TRUE(DocState(doc) == before);
}

TEST(EditDocumentTest, RefusedOneDtoTwoDKeepsTheRememberedSize) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 8), "pic.bmp"));
    const DocState before(doc);
    EXPECT_EQ(doc.On1Dto2D(4, 16).message,
              "1D to 2D: the character size 4 x 16 is below one tile; width and height must be "
              "at least 8 pixels");
    EXPECT_TRUE(DocState(doc) == before);

    ASSERT_TRUE(LoadBytes(doc, Bmp24(16, 8), "deep.bmp"));
    EXPECT_EQ(doc.GetEnable1Dto2D(), 0);
    EXPECT_EQ(doc.On1Dto2D(16, 16).message,
              "1D to 2D: only 4- and 8-bit pictures are regrouped by tiles; this one is 24-bit");
    EXPECT_EQ(doc.GetEnableBmpExport(), 0);
    EXPECT_EQ(doc.GetCharWidth(), 32);
}

// Characters taller than the picture: nothing moves, yet the size is remembered and BMP
// export enabled.
TEST(EditDocumentTest, OneDtoTwoDWithoutAWholeBandStillEnablesExport) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 16), "pic.bmp"));
    const BmpImage before = *doc.GetBitmap();
    ASSERT_TRUE(doc.On1Dto2D(40, 24));
    EXPECT_EQ(doc.GetCharWidth(), 40);
    EXPECT_EQ(doc.GetCharHeight(), 24);
    EXPECT_EQ(doc.GetEnableBmpExport(), 1);
    ASSERT_EQ(doc.GetBitmap()->Size(), before.Size());
    EXPECT_TRUE(std::equal(before.Data(), before.Data() + before.Size(), doc.GetBitmap()->Data()));
}

// A running conversion reads the picture and the mask: no edit may replace them until it
// has ended.
TEST(EditDocumentTest, EveryEditIsRefusedWhileAConversionRuns) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(16, 8), "pic.bmp"));
    ASSERT_TRUE(doc.OnMakeMask());
    test::TempDir dir;
    test::HeldWorker held;
    doc.SetThreadLauncher(held.Launcher());
    ASSERT_TRUE(doc.StartConversion(dir.File("pic.bin").c_str(), FMT_FC_4, 0));
    const DocState before(doc);
    for (const NamedOperation& edit : AllEdits()) {
        EXPECT_EQ(edit.run(doc).message, std::string(edit.name) + ": a conversion is running");
    }
    EXPECT_TRUE(DocState(doc) == before);
    held.Release();
    doc.WaitForConversion();
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Succeeded);
    EXPECT_TRUE(doc.OnColor8());
}

// The pair of display flags is always the opposite of what is shown, and the shown image
// is the one a file opens into.
TEST(EditDocumentTest, DisplayCommandsSwitchShowAndTheirFlags) {
    CPIXMILLDoc doc;
    CountingObserver observer;
    doc.SetObserver(&observer);
    const auto state = [&doc] {
        return std::vector<int>{doc.GetShow(), doc.GetEnableShowBitmap(), doc.GetEnableShowMask()};
    };
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 1}));
    doc.OnShowMask();
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(), "mask.bmp"));
    EXPECT_NE(doc.GetMask(), nullptr);
    EXPECT_EQ(doc.GetBitmap(), nullptr);
    doc.OnShowBitmap();
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(observer.updates, 3);  // two switches and the load
    doc.SetShow(1);
    EXPECT_EQ(state(), (std::vector<int>{1, 1, 0}));
    doc.SetShow(0);
    EXPECT_EQ(state(), (std::vector<int>{0, 0, 1}));
}

// The mask is made from the picture's colours, not its indexes, and written into a block
// of its own: the picture is left as it was.
TEST(EditDocumentTest, MakeMaskLeavesThePictureAlone) {
    CPIXMILLDoc doc;
    ASSERT_TRUE(LoadBytes(doc, FourBitBmp(4, 2), "pic.bmp"));
    const BmpImage* picture = doc.GetBitmap();
    const BmpImage copy = *picture;
    ASSERT_TRUE(doc.OnMakeMask());
    EXPECT_EQ(doc.GetBitmap(), picture);
    EXPECT_TRUE(std::equal(copy.Data(), copy.Data() + copy.Size(), picture->Data()));
    CDibAccess mask;
    mask.Attach(doc.GetMask());
    // Indexes (x + y) % 4 over the palette black, white, (16, 32, 48), grey.
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(mask.GetPixel(x, y, false), (x + y) % 4 == 0 ? 0xFFFFFFu : 0u);
        }
    }
}

}  // namespace
}  // namespace pixmill
