/*
 * Checks the format table: 30 rows, each found both by its index and by its short name, with no
 * two short names alike and null for an unknown index or name. It also checks the list texts,
 * which format indices each picture depth offers, the file extension for each output kind and the
 * text naming the offered depths. OfferedFor and Range build the expected index lists that the
 * depth test compares against.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "base/FormatTable.h"

namespace pixmill {
namespace {

// Collects the index of every format that IsOfferedFor accepts for this depth, in the order
// AllFormats yields them, so each expected vector must list its indices in that same order.
std::vector<int> OfferedFor(int bits) {
    std::vector<int> offered;
    for (const FormatInfo& format : AllFormats()) {
        if (format.IsOfferedFor(bits)) offered.push_back(format.index);
    }
    return offered;
}

// Both ends are included, so Range(14, 29) gives 16 values and Range(0, 29) gives all 30 indices.
std::vector<int> Range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i <= to; ++i) {
        values.push_back(i);
    }
    return values;
}

TEST(FormatTableTest, ThirtyRowsWithUniqueNames) {
    ASSERT_EQ(AllFormats().size(), 30u);
    std::set<std::string_view> shortNames;
    for (const FormatInfo& format : AllFormats()) {
        // Compares addresses, so both lookups must return a pointer into the table itself and not
        // into a copy of a row.
        EXPECT_EQ(FindFormat(format.index), &format);
        EXPECT_EQ(FindFormat(format.shortName), &format);
        EXPECT_TRUE(shortNames.insert(format.shortName).second) << format.shortName;
    }
    // The indices -1 and 30 lie just outside the valid range 0 to 29.
    EXPECT_EQ(FindFormat(-1), nullptr);
    EXPECT_EQ(FindFormat(30), nullptr);
    EXPECT_EQ(FindFormat("nosuch"), nullptr);
}

TEST(FormatTableTest, ListTexts) {
    EXPECT_EQ(FindFormat(FMT_FC_4)->listText, "FC 4 色");
    EXPECT_EQ(FindFormat(FMT_WS_16_PACKED)->listText, "WS 16 色パックドピクセル");
    EXPECT_EQ(FindFormat(FMT_PS2_FULL)->listText, "PS2 1677 万色");
    EXPECT_EQ(FindFormat(FMT_PICROSS)->listText, "ピクロス用データ");
    EXPECT_EQ(FindFormat(FMT_MZ2200_1_BASIC)->listText, "MZ-2200 1 色 BASIC用");
    EXPECT_EQ(FindFormat(FMT_MZ2200_8_NX4)->listText, "MZ-2200 8 色 Nx4");
}

// Indices 0 to 5, 8 and 13 appear only for 4- and 16-bit pictures, which are offered all 30
// formats. An 8-bit picture gets 22 formats and 1-bit gets 14. The 24- and 32-bit lists are the
// 8-bit list without 6 and 9.
TEST(FormatTableTest, FormatsOfferedPerPictureDepth) {
    EXPECT_EQ(OfferedFor(1),
              (std::vector<int>{7, 10, 11, 12, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24}));
    std::vector<int> eight{6, 7, 9, 10, 11, 12};
    for (int i : Range(14, 29)) {
        eight.push_back(i);
    }
    EXPECT_EQ(OfferedFor(8), eight);
    std::vector<int> deep{7, 10, 11, 12};
    for (int i : Range(14, 29)) {
        deep.push_back(i);
    }
    EXPECT_EQ(OfferedFor(24), deep);
    EXPECT_EQ(OfferedFor(32), deep);
    EXPECT_EQ(OfferedFor(4), Range(0, 29));
    EXPECT_EQ(OfferedFor(16), Range(0, 29));
}

struct ExtensionCase {
    ConvertFormat format;
    int kind;
    std::string_view extension;
};

class ExtensionRuleTest : public testing::TestWithParam<ExtensionCase> {};

// The same kind can map to different extensions per format: FC 4 gives "" for kinds 2 and -1, the
// BASIC formats give ".bas" even for kind -1, and the Nx4 and 16x2 formats give ".asm" for kinds
// -1 and 1.
TEST_P(ExtensionRuleTest, GivesTheDialogsExtension) {
    const ExtensionCase c = GetParam();
    EXPECT_EQ(ExtensionFor(*FindFormat(c.format), c.kind), c.extension);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ExtensionRuleTest,
    testing::Values(ExtensionCase{FMT_FC_4, 0, ".bin"}, ExtensionCase{FMT_FC_4, 1, ".c"},
                    ExtensionCase{FMT_FC_4, 2, ""}, ExtensionCase{FMT_FC_4, -1, ""},
                    ExtensionCase{FMT_MZ2200_1_BASIC, 2, ".bas"},
                    ExtensionCase{FMT_MZ2200_8_BASIC, -1, ".bas"},
                    ExtensionCase{FMT_MZ2200_8, 0, ".bin"}, ExtensionCase{FMT_MZ2200_8, 1, ".mzt"},
                    ExtensionCase{FMT_MZ2200_8, 2, ".asm"}, ExtensionCase{FMT_MZ2200_8, -1, ""},
                    ExtensionCase{FMT_MZ2200_1_NX4, -1, ".asm"},
                    ExtensionCase{FMT_MZ2200_8_16X2, 1, ".asm"},
                    ExtensionCase{FMT_MZ2500_16, 0, ".bin"}));

// One depth stands alone. Two are joined by " or ". Longer lists are separated by ", " with " or "
// before the last.
TEST(FormatTableTest, OfferedDepthsText) {
    EXPECT_EQ(OfferedDepthsText(*FindFormat(FMT_FC_4)), "4");
    EXPECT_EQ(OfferedDepthsText(*FindFormat(FMT_GBA_256)), "4 or 8");
    EXPECT_EQ(OfferedDepthsText(*FindFormat(FMT_MZ2200_8)), "4, 8, 24 or 32");
}

}  // namespace
}  // namespace pixmill
