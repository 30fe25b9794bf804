// Thousands of load -> edit -> save -> convert cycles in one process, with the memory in use
// measured after the first cycles and at the end: whatever a cycle allocates it gives back,
// and no descriptor or temporary file is left. Built with -DPIXMILL_SOAK=ON (scripts/soak.sh);
// PIXMILL_SOAK_CYCLES sets the number of cycles (default 2000). Meant for a build without
// sanitizers: their allocators do not report through mallinfo2.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "picture/PngConvert.h"

namespace pixmill {
namespace {

using test::TempDir;

int Cycles() {
    const char* text = std::getenv("PIXMILL_SOAK_CYCLES");
    const int cycles = text != nullptr ? std::atoi(text) : 0;
    return cycles > 0 ? cycles : 2000;
}

struct MemoryUse {
    size_t heapInUse = 0;  // bytes the allocator has handed out and not taken back
    size_t residentKiB = 0;
    size_t descriptors = 0;
};

MemoryUse Measure() {
    MemoryUse use;
    malloc_trim(0);
    use.heapInUse = mallinfo2().uordblks;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) use.residentKiB = std::stoul(line.substr(6));
    }
    use.descriptors = static_cast<size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
    return use;
}

// The pictures the cycles start from: 4-bit, 8-bit, 24-bit BMP and a PNG.
struct Input {
    std::vector<uint8_t> bytes;
    const char* name;
};

std::vector<Input> Inputs() {
    const auto pattern = [](int x, int y) { return static_cast<uint32_t>(x * 3 + y * 7); };
    std::vector<uint32_t> palette256;
    for (uint32_t i = 0; i < 256; ++i) {
        palette256.push_back(i * 0x0F0B07u & 0xFFFFFFu);
    }
    const std::vector<uint32_t> palette16(palette256.begin(), palette256.begin() + 16);
    std::vector<Input> inputs = {
        {test::MakeBmpFile(64, 48, 4, palette16, [&](int x, int y) { return pattern(x, y) & 15; }),
         "four.bmp"},
        {test::MakeBmpFile(64, 48, 8, palette256,
                           [&](int x, int y) { return pattern(x, y) & 255; }),
         "eight.bmp"},
        {test::MakeBmpFile(64, 48, 24, {},
                           [&](int x, int y) { return pattern(x, y) * 0x010203u & 0xFFFFFF; }),
         "deep.bmp"},
    };
    std::vector<uint8_t> png;
    std::string error;
    const auto block = BmpImage::Adopt(inputs[2].bytes);
    EXPECT_TRUE(EncodeBlockAsPng(*block, png, error)) << error;
    inputs.push_back({png, "deep.png"});
    return inputs;
}

// The edits a cycle applies, chosen by the cycle number.
using Edit = std::function<Status(CPIXMILLDoc&)>;

std::vector<Edit> EditsFor(int cycle) {
    const std::vector<Edit> all = {
        [](CPIXMILLDoc& d) { return d.On1Dto2D(16, 16); },
        [](CPIXMILLDoc& d) { return d.OnWidthDouble(); },
        [](CPIXMILLDoc& d) { return d.OnHeightHalf(); },
        [](CPIXMILLDoc& d) { return d.OnColor8(); },
        [](CPIXMILLDoc& d) { return d.OnDither8(); },
        [](CPIXMILLDoc& d) { return d.OnMakeMask(); },
    };
    std::vector<Edit> chosen;
    for (size_t i = 0; i < all.size(); ++i) {
        if ((cycle >> i) & 1) chosen.push_back(all[i]);
    }
    return chosen;
}

// One cycle: load (with a mask every other cycle), edit, save as PNG, convert to the next
// format and kind in turn. Every step must succeed; 1D to 2D only where the picture has
// 4 or 8 bits.
void RunCycle(int cycle, const std::vector<Input>& inputs, const TempDir& dir) {
    const Input& input = inputs[static_cast<size_t>(cycle) % inputs.size()];
    CPIXMILLDoc doc;
    if (cycle % 2 == 1) {
        doc.SetShow(1);
        ASSERT_TRUE(test::LoadBytes(doc, inputs[0].bytes, "mask.bmp"));
        doc.SetShow(0);
    }
    ASSERT_TRUE(test::LoadBytes(doc, input.bytes, input.name));
    for (const Edit& edit : EditsFor(cycle)) {
        const Status status = edit(doc);
        EXPECT_TRUE(status || doc.GetEnable1Dto2D() == 0) << status.message;
    }
    ASSERT_TRUE(doc.SaveAsPng(dir.File("cycle.png")));
    int kinds = 0;
    for (const FormatInfo& format : AllFormats())
        kinds += format.kindCount;
    int index = cycle % kinds;
    for (const FormatInfo& format : AllFormats()) {
        if (index < format.kindCount) {
            const std::string out = dir.File("out" + std::string(ExtensionFor(format, index)));
            const ConversionResult result = test::RunConversion(doc, out, format.index, index);
            // Formats that write colour indexes refuse pictures without a colour table.
            EXPECT_TRUE(result.outcome == ConversionOutcome::Succeeded ||
                        result.message.find("no colour table") != std::string::npos)
                << format.shortName << ": " << result.message;
            return;
        }
        index -= format.kindCount;
    }
}

TEST(SoakTest, CyclesGiveBackWhatTheyTake) {
    const std::vector<Input> inputs = Inputs();
    TempDir dir;
    const int cycles = Cycles();
    MemoryUse early;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        RunCycle(cycle, inputs, dir);
        if (HasFatalFailure()) return;
        if (cycle + 1 == 10) early = Measure();
    }
    const MemoryUse late = Measure();
    std::printf(
        "soak: %d cycles; heap in use after 10: %zu bytes, after %d: %zu bytes; "
        "resident after 10: %zu KiB, after %d: %zu KiB; descriptors %zu and %zu\n",
        cycles, early.heapInUse, cycles, late.heapInUse, early.residentKiB, cycles,
        late.residentKiB, early.descriptors, late.descriptors);
    // Noise: what the allocator keeps in its own books, and pages it has not returned yet.
    EXPECT_LE(late.heapInUse, early.heapInUse + 64 * 1024);
    EXPECT_LE(late.residentKiB, early.residentKiB + 2048);
    EXPECT_EQ(late.descriptors, early.descriptors);
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

}  // namespace
}  // namespace pixmill
