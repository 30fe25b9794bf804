// The format table of README.md against the program: every format has its row (or a row
// of a run of formats), with the kinds and depths `pixmill-cli formats` gives, and what
// the row says decode needs is what the decoder asks for: data decoded without --width
// fails for the kinds the row names --width for and only for those, and the formats said
// to give a mask give one.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "decode/DecodeJob.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

struct ReadmeRow {
    int first = 0;
    int last = 0;
    std::vector<std::string> cells;  // short names, kinds, depths, stores, decoded, needs
};

std::string Trim(const std::string& text) {
    const size_t begin = text.find_first_not_of(' ');
    const size_t end = text.find_last_not_of(' ');
    return begin == std::string::npos ? "" : text.substr(begin, end - begin + 1);
}

// The rows of the table under "### Formats" whose first cell is an index or a range.
std::vector<ReadmeRow> FormatRows() {
    std::ifstream readme(test::SampleDir().parent_path() / "README.md");
    std::vector<ReadmeRow> rows;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.starts_with("### ")) inSection = line == "### Formats";
        if (!inSection || line.size() < 3 || line[0] != '|' || !std::isdigit(line[2])) continue;
        std::vector<std::string> cells;
        size_t start = 1;
        for (size_t bar = line.find('|', start); bar != std::string::npos;
             bar = line.find('|', start)) {
            cells.push_back(Trim(line.substr(start, bar - start)));
            start = bar + 1;
        }
        ReadmeRow row;
        const size_t dash = cells[0].find('-');
        row.first = std::stoi(cells[0]);
        row.last = dash == std::string::npos ? row.first : std::stoi(cells[0].substr(dash + 1));
        row.cells.assign(cells.begin() + 1, cells.end());
        rows.push_back(row);
    }
    return rows;
}

std::string KindsText(const FormatInfo& format) {
    std::string text;
    for (const FileKind kind : format.Kinds()) {
        text += (text.empty() ? "" : ", ") + std::string(KindText(kind));
    }
    return text;
}

// Whether `needs` ("BIN: `.pal`, `--width`", "BIN, MZT: ... `--width`") names --width for
// the kind: for every kind when it names no kinds before a colon.
bool NeedsWidth(const std::string& needs, FileKind kind) {
    if (needs.find("`--width`") == std::string::npos) return false;
    const size_t colon = needs.find(':');
    const std::string kinds = colon == std::string::npos ? "" : needs.substr(0, colon);
    if (kinds.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ, ") != std::string::npos ||
        kinds.empty()) {
        return true;
    }
    return (", " + kinds + ",").find(" " + std::string(KindText(kind)) + ",") != std::string::npos;
}

int DepthFor(const FormatInfo& format) {
    for (const int bits : {4, 8, 24}) {
        if (format.IsOfferedFor(bits)) return bits;
    }
    return 24;
}

TEST(ReadmeFormatsTest, EveryFormatHasItsRowWithKindsAndDepths) {
    const std::vector<ReadmeRow> rows = FormatRows();
    std::vector<int> seen(FMT_COUNT, 0);
    for (const ReadmeRow& row : rows) {
        ASSERT_EQ(row.cells.size(), 6u) << "row " << row.first;
        EXPECT_EQ(row.cells[0].substr(0, row.cells[0].find(',')), FindFormat(row.first)->shortName);
        for (int index = row.first; index <= row.last; ++index) {
            const FormatInfo& format = *FindFormat(index);
            ++seen[static_cast<size_t>(index)];
            EXPECT_EQ(row.cells[1], KindsText(format)) << format.shortName;
            EXPECT_EQ(row.cells[2],
                      format.offeredFor == DEPTH_ALL ? "all" : OfferedDepthsText(format))
                << format.shortName;
        }
    }
    for (int index = 0; index < FMT_COUNT; ++index) {
        EXPECT_EQ(seen[static_cast<size_t>(index)], 1) << "format " << index;
    }
}

TEST(ReadmeFormatsTest, DecodeNeedsWhatTheRowSays) {
    for (const ReadmeRow& row : FormatRows()) {
        for (int index = row.first; index <= row.last; ++index) {
            const FormatInfo& format = *FindFormat(index);
            for (int kind = 0; kind < format.kindCount; ++kind) {
                const FileKind fileKind = format.kinds[static_cast<size_t>(kind)];
                SCOPED_TRACE(std::string(format.shortName) + " " + std::string(KindText(fileKind)));
                std::mt19937 random(static_cast<uint32_t>(index));
                const int bits = DepthFor(format);
                std::vector<uint32_t> palette;
                for (int i = 0; bits <= 8 && i < (1 << bits); ++i) {
                    palette.push_back(random() & 0xFFFFFF);
                }
                CPIXMILLDoc doc;
                ASSERT_TRUE(test::LoadBytes(
                    doc,
                    test::MakeBmpFile(32, 16, bits, palette,
                                      [&](int, int) {
                                          return random() &
                                                 (bits <= 8 ? (1u << bits) - 1 : 0xFFFFFFu);
                                      }),
                    "p.bmp"));
                test::TempDir dir;
                const std::string out = dir.File("out" + std::string(ExtensionFor(format, kind)));
                ASSERT_EQ(test::RunConversion(doc, out, index, kind).outcome,
                          ConversionOutcome::Succeeded);
                CDecodedPicture decoded;
                const Status status = RunDecode({&format, kind, out, std::nullopt}, decoded);
                if (NeedsWidth(row.cells[5], fileKind)) {
                    EXPECT_FALSE(status);
                    EXPECT_NE(status.message.find("give it with --width"), std::string::npos)
                        << status.message;
                    continue;
                }
                if (!status) {
                    ADD_FAILURE() << status.message;
                    continue;
                }
                const std::string& decodedCell = row.cells[4];
                if (decodedCell.find("`--mask-out` when") != std::string::npos) continue;
                EXPECT_EQ(decoded.mask != nullptr,
                          decodedCell.find("`--mask-out`") != std::string::npos);
            }
        }
    }
}

}  // namespace
}  // namespace pixmill
