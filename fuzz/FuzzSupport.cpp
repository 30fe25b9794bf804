/*
 * Shared helpers for the fuzz targets. Require aborts the process when a rule breaks. LoadInto
 * passes input bytes to the document's BMP or PNG loader. StatedSizeFits reads the width and
 * height the header states, so that slow but valid pictures can be skipped. A single scratch
 * folder is created with mkdtemp on the first call to ScratchFolder, is reused for every run, and
 * is removed at process exit. ConvertAndCheck and RequireNoTemporaries check conversions inside
 * that folder.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "picture/BmpHeader.h"
#include "picture/BmpImage.h"

namespace pixmill::fuzz {

namespace {

// The IHDR chunk right after the 8-byte signature: length, "IHDR", width, height.
constexpr size_t kIhdrType = 12;
// A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type at
// offset 12. Width is at 16 and height at 20, so 24 bytes are needed to read the height.
constexpr size_t kIhdrWidth = 16;
constexpr size_t kIhdrHeight = 20;

// Each byte is widened to uint32_t before shifting, so a top byte of 0x80 or more never shifts
// into a signed int. Bytes 00 00 01 00 give 256.
uint32_t ReadBe32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

// Only the chunk type at offset 12 is checked, not the signature. A file shorter than 24 bytes, or
// one without "IHDR" there, counts as having no stated size.
bool StatedPngSize(std::span<const uint8_t> file, int64_t& width, int64_t& height) {
    if (file.size() < kIhdrHeight + 4) return false;
    if (std::string_view(reinterpret_cast<const char*>(file.data() + kIhdrType), 4) != "IHDR") {
        return false;
    }
    width = ReadBe32(file.data() + kIhdrWidth);
    height = ReadBe32(file.data() + kIhdrHeight);
    return true;
}

bool StatedBmpSize(std::span<const uint8_t> file, int64_t& width, int64_t& height) {
    bmp::BmpLayout layout;
    if (!bmp::ParseBmpLayout(file, layout)) return false;
    width = layout.width;
    height = layout.height;
    return true;
}

// Holds the folder for the life of the process.
class CScratchFolder {
  public:
    // mkdtemp replaces the XXXXXX in the string's writable buffer and creates the folder. If it
    // fails, Require ends the process.
    CScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "pixmill-fuzz-XXXXXX");
        Require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        m_path = pattern;
    }
    // This runs at process exit. The error_code overload of remove_all does not throw, and any
    // failure is ignored.
    ~CScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

}  // namespace

void RequireNoTemporaries() {
    // Only the folder's top level is listed. Any name beginning with "." counts as a leftover
    // temporary.
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder())) {
        Require(!entry.path().filename().string().starts_with("."),
                "no temporary file is left after a conversion");
    }
}

void ConvertOnThisThread(CPIXMILLDoc& doc) {
    // The work runs before the launcher returns. It then hands back a default-constructed
    // std::thread, which is not joinable, so the conversion has already ended when the launch
    // returns.
    doc.SetThreadLauncher([](std::function<void()> work) {
        work();
        return std::thread();
    });
}

void Require(bool holds, std::string_view rule) {
    if (holds) return;
    // The length is passed with %.*s because a string_view need not end in a NUL.
    std::fprintf(stderr, "broken rule: %.*s\n", static_cast<int>(rule.size()), rule.data());
    std::abort();
}

Status LoadInto(CPIXMILLDoc& doc, std::span<const uint8_t> file, bool png, int show) {
    CFile input;
    // The bytes travel in m_data. The given name is what the loaders' refusal messages begin with,
    // which the targets check as "fuzz.bmp: " or "fuzz.png: ".
    input.m_strGivenPath = png ? "fuzz.png" : "fuzz.bmp";
    input.m_strFullPath = (ScratchFolder() / input.m_strGivenPath).string();
    input.m_data.assign(file.begin(), file.end());
    doc.SetShow(show);
    const Status status = png ? doc.LoadPng(input) : doc.LoadBmp(input);
    // Show goes back to 0 so that the next load starts on the picture.
    doc.SetShow(0);
    Require(status || !status.message.empty(), "a refused file comes with a message");
    return status;
}

bool StatedSizeFits(std::span<const uint8_t> file, bool png, int64_t maxPixels) {
    int64_t width = 0;
    int64_t height = 0;
    const bool stated =
        png ? StatedPngSize(file, width, height) : StatedBmpSize(file, width, height);
    // Headers that do not parse, or that CheckDimensions refuses, pass so the loaders' refusal
    // paths still run.
    if (!stated || !CheckDimensions(width, height)) return true;
    // With a cap of 16384, a stated 200 x 100 picture gives 20000 and is skipped, while 128 x 128
    // gives exactly 16384 and is kept.
    return width * height <= maxPixels;
}

const std::filesystem::path& ScratchFolder() {
    // The function-local static is built on the first call and destroyed at normal exit, so every
    // caller sees one folder.
    static const CScratchFolder folder;
    return folder.Path();
}

void RequireIdle(const CPIXMILLDoc& doc) {
    Require(!doc.IsBusy(), "m_bBusy is 0 once a conversion has ended");
    Require(!doc.IsCancelRequested(), "m_bCancel is 0 once a conversion has ended");
}

void ConvertAndCheck(CPIXMILLDoc& doc, const FormatInfo& format, int kind) {
    // A second conversion to the same format and kind overwrites the same "out" file.
    const std::string out =
        (ScratchFolder() / ("out" + std::string(ExtensionFor(format, kind)))).string();
    const Status started = doc.StartConversion(out.c_str(), format.index, kind);
    Require(static_cast<bool>(started), "a conversion of a loaded picture starts");
    // The result is read only after the wait, and the idle check follows the wait.
    doc.WaitForConversion();
    RequireIdle(doc);
    const ConversionResult& result = doc.GetConversionResult();
    Require(result.outcome == ConversionOutcome::Succeeded ||
                result.outcome == ConversionOutcome::Failed,
            "a conversion nobody cancelled succeeds or fails");
    Require(result.outcome == ConversionOutcome::Succeeded || !result.message.empty(),
            "a failed conversion says why");
}

}  // namespace pixmill::fuzz
