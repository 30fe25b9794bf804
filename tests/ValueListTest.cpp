// The C value-list writer that every C output of the console and board formats goes
// through: separators, line and block breaks by the running count, text between values,
// and no comma after the last value.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "base/RawFile.h"
#include "base/ValueList.h"

namespace pixmill {
namespace {

using test::ReadFileText;
using test::TempDir;

// Runs `write` on a list over a real file and returns what reached the file.
std::string ListText(const ValueLayout& layout, const std::function<void(CValueListWriter&)>& write,
                     std::string_view closing = "};\n") {
    TempDir dir;
    CRawFile file;
    EXPECT_TRUE(file.Create(dir.File("list.c")));
    {
        CValueListWriter list(file, layout);
        write(list);
        list.Finish(closing);
    }
    EXPECT_TRUE(file.Close());
    return ReadFileText(dir.File("list.c"));
}

std::function<void(CValueListWriter&)> Count(int n) {
    return [n](CValueListWriter& list) {
        for (int i = 0; i < n; ++i) {
            list.Value(static_cast<uint32_t>(i + 1));
        }
    };
}

struct ListCase {
    const char* what;
    ValueLayout layout;
    int values;
    std::string expected;
};

class ValueListTest : public testing::TestWithParam<ListCase> {};

TEST_P(ValueListTest, WritesTheLayout) {
    const ListCase& c = GetParam();
    EXPECT_EQ(ListText(c.layout, Count(c.values)), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ValueListTest,
    testing::Values(
        ListCase{"a second line with the last value",
                 {4, 4, 0},
                 5,
                 "\t0x0001, 0x0002, 0x0003, 0x0004,\n\t0x0005\n};\n"},
        ListCase{"a full last line ends without a comma",
                 {4, 4, 0},
                 4,
                 "\t0x0001, 0x0002, 0x0003, 0x0004\n};\n"},
        ListCase{"an empty list keeps its tab", {4, 4, 0}, 0, "\t};\n"},
        ListCase{"one value to a line", {2, 1, 0}, 3, "\t0x01,\n\t0x02,\n\t0x03\n};\n"},
        ListCase{"an empty line after each block",
                 {2, 2, 4},
                 9,
                 "\t0x01, 0x02,\n\t0x03, 0x04,\n\n\t0x05, 0x06,\n\t0x07, 0x08,\n\n\t0x09\n};\n"},
        ListCase{"no empty line after the last block",
                 {8, 2, 2},
                 4,
                 "\t0x00000001, 0x00000002,\n\n\t0x00000003, 0x00000004\n};\n"}));

TEST(ValueListTest, TextBetweenValuesFollowsTheSeparator) {
    const auto write = [](CValueListWriter& list) {
        for (uint32_t i = 0; i < 8; ++i) {
            if (i % 4 == 0) list.Insert("// Character no." + std::to_string(i / 4) + "\n\t");
            list.Value(0xA0 + i);
        }
    };
    EXPECT_EQ(ListText({2, 2, 4}, write),
              "\t// Character no.0\n\t0xA0, 0xA1,\n\t0xA2, 0xA3,\n\n"
              "\t// Character no.1\n\t0xA4, 0xA5,\n\t0xA6, 0xA7\n};\n");
}

TEST(ValueListTest, ClosingTextAndByteSpans) {
    const auto write = [](CValueListWriter& list) {
        const uint8_t bytes[] = {0xFF, 0x00, 0x7F};
        list.Values(std::span<const uint8_t>(bytes));
        EXPECT_EQ(list.Count(), 3u);
    };
    EXPECT_EQ(ListText({2, 8, 0}, write, "};\n\n"), "\t0xFF, 0x00, 0x7F\n};\n\n");
}

// Lists far longer than the writer's buffer (512 KiB) come out as one unbroken text, given
// value by value or as whole spans of values that cross lines, blocks and the buffer's end.
struct LongListCase {
    int digits;
    bool asSpans;
};

class LongValueListTest : public testing::TestWithParam<LongListCase> {};

TEST_P(LongValueListTest, CrossesTheBufferUnchanged) {
    constexpr int kValues = 300000;
    const LongListCase c = GetParam();
    std::string expected = "\t";
    for (int i = 0; i < kValues; ++i) {
        char value[16];
        std::snprintf(value, sizeof value, "0x%0*X", c.digits,
                      static_cast<unsigned>(i + 1) & ((1u << (4 * c.digits)) - 1));
        expected += value;
        if (i + 1 == kValues) break;
        expected += (i % 7 == 6) ? ((i % 21 == 20) ? ",\n\n\t" : ",\n\t") : ", ";
    }
    expected += "\n};\n";
    const auto write = [&](CValueListWriter& list) {
        if (!c.asSpans) return Count(kValues)(list);
        std::vector<uint32_t> values(kValues);
        for (int i = 0; i < kValues; ++i) {
            values[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
        }
        // Spans of 1000 values and one of the rest: lengths that end mid-line.
        std::span<const uint32_t> rest(values);
        list.Values(rest.first(1000));
        list.Values(rest.subspan(1000));
    };
    EXPECT_EQ(ListText({c.digits, 7, 21}, write), expected);
}

INSTANTIATE_TEST_SUITE_P(Writes, LongValueListTest,
                         testing::Values(LongListCase{4, false}, LongListCase{4, true},
                                         LongListCase{3, true}, LongListCase{2, true}));

// Text longer than the buffer keeps its place between the values.
TEST(ValueListTest, TextLongerThanTheBufferStaysInOrder) {
    const std::string comment = "// " + std::string(size_t{1} << 20, 'x') + "\n\t";
    const auto write = [&](CValueListWriter& list) {
        list.Value(1);
        list.Insert(comment);
        list.Value(2);
    };
    EXPECT_EQ(ListText({2, 8, 0}, write), "\t0x01, " + comment + "0x02\n};\n");
}

}  // namespace
}  // namespace pixmill
