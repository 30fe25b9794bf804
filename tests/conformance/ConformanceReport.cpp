// Writes the conformance tables of docs/robustness.md (scripts/conformance.sh runs it): every
// file of the BMP Suite folders g, q, b, x and of PngSuite, loaded as a picture the way the
// programs open files (size and depth) or refused (the message). For the g and q BMP files
// that load and for the PngSuite files, every pixel is compared with ImageMagick's decode of
// the same file, brought under the program's load rules:
// - PNG: 16-bit samples give their high byte; alpha counts only in files of 32 bits a pixel
//   (8-bit RGBA, 16-bit grey with alpha), tRNS and other alpha are ignored; colours are
//   premultiplied by alpha, so transparent pixels are black, and opaque or partly opaque
//   black becomes (1, 1, 1).
// - BMP: the colours as stored; an alpha channel is kept in the block but is not a colour.
// A difference that one of the program's own BMP rules explains is listed with the rule;
// files ImageMagick itself decodes wrongly are listed with the note that says how we know.
// Exit status 1 when a difference is left unexplained.
//
//   conformance_report SUITE_FOLDER   (tests/data/third_party)
#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"
#include "TestFiles.h"
#include "doc/PIXMILLDoc.h"
#include "picture/BmpHeader.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConvert = "/usr/bin/convert-im6.q16";
constexpr const char* kIdentify = "/usr/bin/identify-im6.q16";

struct Rgba8 {
    unsigned r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba8&) const = default;
};

// ImageMagick's decode of the first picture of a file: 16-bit RGBA samples, top row first.
struct Reference {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> samples;
    Rgba8 At(int x, int y) const {
        const size_t at = 4 * (static_cast<size_t>(y) * width + x);
        const auto high = [&](size_t i) { return static_cast<unsigned>(samples[at + i] >> 8); };
        return {high(0), high(1), high(2), high(3)};
    }
};

bool DecodeWithImageMagick(const fs::path& file, Reference& reference, std::string& error) {
    const std::string first = file.string() + "[0]";
    const test::ProcessResult size =
        test::RunProcess({kIdentify, "-format", "%w %h", first}, fs::temp_directory_path());
    std::istringstream dims(size.out);
    if (size.exitCode != 0 || !(dims >> reference.width >> reference.height)) {
        error = "ImageMagick cannot read it";
        return false;
    }
    const test::ProcessResult pixels =
        test::RunProcess({kConvert, first, "-set", "colorspace", "sRGB", "-alpha", "on", "-depth",
                          "16", "-endian", "MSB", "rgba:-"},
                         fs::temp_directory_path());
    const size_t expected = 8 * static_cast<size_t>(reference.width) * reference.height;
    if (pixels.exitCode != 0 || pixels.out.size() != expected) {
        error = "ImageMagick gives no pixels";
        return false;
    }
    reference.samples.resize(expected / 2);
    for (size_t i = 0; i < reference.samples.size(); ++i) {
        reference.samples[i] = static_cast<uint16_t>(static_cast<uint8_t>(pixels.out[2 * i]) << 8 |
                                                     static_cast<uint8_t>(pixels.out[2 * i + 1]));
    }
    return true;
}

// Bits a pixel as the PNG header gives them: bit depth times channels.
int PngHeaderPixelDepth(const std::vector<uint8_t>& file) {
    if (file.size() < 26) return 0;
    static const std::map<int, int> kChannels = {{0, 1}, {2, 3}, {3, 1}, {4, 2}, {6, 4}};
    const auto channels = kChannels.find(file[25]);
    return channels == kChannels.end() ? 0 : file[24] * channels->second;
}

uint8_t Premultiply(float alpha, unsigned component) {
    return static_cast<uint8_t>(static_cast<int>((alpha * (component / 255.0f)) * 255.0f));
}

// The reference pixel under the PNG load rules (see the top of this file).
uint32_t PngRuleColour(Rgba8 p, int headerPixelDepth) {
    const float alpha = headerPixelDepth == 32 ? p.a / 255.0f : 1.0f;
    if (p.r == 0 && p.g == 0 && p.b == 0 && alpha > 0.0f) return 0x010101;
    return uint32_t{Premultiply(alpha, p.r)} << 16 | uint32_t{Premultiply(alpha, p.g)} << 8 |
           Premultiply(alpha, p.b);
}

uint32_t Colour(Rgba8 p) {
    return p.r << 16 | p.g << 8 | p.b;
}

// One file's line of a table.
struct Row {
    std::string name;
    std::string result;  // "loaded" or "refused"
    std::string detail;  // size and depth, or the message
    std::string pixels;  // the comparison, empty where none is made
    bool unexplained = false;
};

// How the differences of a file are explained; each way is checked pixel by pixel.
enum class Why {
    // The program's rule: pixels an RLE delta, an early end of line or the end of the data
    // skips keep colour-table entry 0 (the block starts zeroed). Every differing pixel must
    // be entry 0 of our colour table and transparent in ImageMagick's decode (or, where
    // ImageMagick refuses the file, differ from the suite's uncut picture).
    RleSkippedPixels,
    // The program's rule: a bit-field channel of n bits is scaled to 8 bits as
    // round(v x 255 / (2^n - 1)), so the largest value is 255. ImageMagick shifts the bits
    // up (with or without replicating them), which the suite's description calls wrong
    // ("doing simple bit-shifting ... instead of proper scaling"; "the whitest colors should
    // be displayed as pure white"). Every differing channel must be one of those shifts of
    // the value our colour came from; channels of more than 8 bits may differ by 1 (rounding).
    BitShifting,
    // ImageMagick decodes or refuses this file wrongly; the suite describes it as the same
    // picture as a plain file, and our pixels must equal ImageMagick's decode of that file.
    SameAsPlainFile,
};

struct Explanation {
    const char* file;
    Why why;
    const char* plainFile;  // for SameAsPlainFile and cut RLE files
    const char* note;       // how we know the reference is wrong, where it is
};

constexpr Explanation kExplained[] = {
    {"q/pal4rletrns.bmp", Why::RleSkippedPixels, nullptr, ""},
    {"q/pal8rletrns.bmp", Why::RleSkippedPixels, nullptr, ""},
    {"q/pal4rlecut.bmp", Why::RleSkippedPixels, "g/pal4rle.bmp",
     "ImageMagick refuses the cut file (unexpected end of file)"},
    {"q/pal8rlecut.bmp", Why::RleSkippedPixels, "g/pal8rle.bmp",
     "ImageMagick refuses the cut file (unexpected end of file)"},
    {"g/rgb16.bmp", Why::BitShifting, nullptr, ""},
    {"g/rgb16bfdef.bmp", Why::BitShifting, nullptr, ""},
    {"g/rgb16-565.bmp", Why::BitShifting, nullptr, ""},
    {"g/rgb16-565pal.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgb16faketrns.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgb16-231.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgb16-3103.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba16-1924.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba16-4444.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba16-5551.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgb32-111110.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgb32-7187.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba32-1010102.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba32-61754.bmp", Why::BitShifting, nullptr, ""},
    {"q/rgba32-81284.bmp", Why::BitShifting, nullptr, ""},
    {"q/pal8os2v2.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick's picture is noise (it misplaces the colour table of the 64-byte OS/2 "
     "header); the suite shows the standard picture"},
    {"q/pal8os2-hs.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick refuses it (\"length and filesize do not match\"); the suite says the "
     "hotspot fields \"should cause no problems\""},
    {"q/pal8os2-sz.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick refuses it (\"length and filesize do not match\"); the suite says decoders "
     "usually ignore the size field"},
    {"q/pal8os2v2-sz.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick refuses it (\"length and filesize do not match\"); the suite says decoders "
     "usually ignore the size field"},
    {"q/pal8os2v2-40sz.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick refuses it (\"length and filesize do not match\"); the suite says decoders "
     "usually ignore the size field"},
    {"q/pal8oversizepal.bmp", Why::SameAsPlainFile, "g/pal8.bmp",
     "ImageMagick refuses it (\"unrecognized number of colors\"): 300 colours; the suite "
     "shows the standard picture"},
    {"q/rgba32abf.bmp", Why::SameAsPlainFile, "q/rgba32.bmp",
     "ImageMagick refuses it (\"unrecognized compression\": BI_ALPHABITFIELDS); the suite "
     "shows the picture of q/rgba32.bmp"},
};

const Explanation* ExplanationFor(const std::string& name) {
    for (const Explanation& e : kExplained) {
        if (name == e.file) return &e;
    }
    return nullptr;
}

std::string SizeText(int width, int height, int bits) {
    return std::to_string(width) + " x " + std::to_string(height) + ", " + std::to_string(bits) +
           " bits";
}

// What a bit-shifting decoder makes of an n-bit value v: shifted up, shifted with its bits
// replicated into the low bits, or scaled and truncated.
bool IsShiftOf(unsigned reference, uint64_t v, int n) {
    if (n <= 0 || n > 8) return false;
    const unsigned shifted = static_cast<unsigned>(v << (8 - n));
    unsigned replicated = 0;
    for (int bit = 8 - n; bit > -n; bit -= n) {
        replicated |= bit >= 0 ? static_cast<unsigned>(v << bit) : static_cast<unsigned>(v >> -bit);
    }
    const unsigned truncated = static_cast<unsigned>(v * 255 / ((uint64_t{1} << n) - 1));
    return reference == shifted || reference == (replicated & 0xFF) || reference == truncated;
}

// One channel: ours came from an n-bit value by rounded scaling; the reference shifted it.
bool ChannelExplainedByShifting(unsigned ours, unsigned reference, uint32_t mask) {
    const int n = std::popcount(mask);
    if (ours == reference) return true;
    if (n > 8) return (ours > reference ? ours - reference : reference - ours) <= 1;
    const uint64_t max = (uint64_t{1} << n) - 1;
    const uint64_t v = (uint64_t{ours} * max + 127) / 255;
    return IsShiftOf(reference, v, n);
}

// The picture a file shows, as loaded here and as ImageMagick decodes a file.
struct Compared {
    CDibAccess ours;
    Reference reference;
    std::vector<uint8_t> bytes;
};

bool ExplainedPixel(const Explanation& e, const Compared& c, const bmp::BmpLayout& layout, int x,
                    int y, uint32_t loaded) {
    const Rgba8 p = c.reference.At(x, y);
    switch (e.why) {
        case Why::RleSkippedPixels:
            return loaded == c.ours.GetPaletteColor(0) && (e.plainFile != nullptr || p.a == 0);
        case Why::BitShifting:
            return ChannelExplainedByShifting(loaded >> 16 & 0xFF, p.r, layout.masks.red) &&
                   ChannelExplainedByShifting(loaded >> 8 & 0xFF, p.g, layout.masks.green) &&
                   ChannelExplainedByShifting(loaded & 0xFF, p.b, layout.masks.blue);
        case Why::SameAsPlainFile:
            return false;
    }
    return false;
}

// The reference colour of a pixel under our load rules.
uint32_t RuleColour(const Compared& c, bool png, int x, int y) {
    const Rgba8 p = c.reference.At(x, y);
    return png ? PngRuleColour(p, PngHeaderPixelDepth(c.bytes)) : Colour(p);
}

// Compares the loaded picture with the reference; the text says how many pixels differ
// and, where a rule or a wrong reference explains them, which.
void ComparePixels(const CPIXMILLDoc& doc, const fs::path& file, bool png, Row& row) {
    const Explanation* explanation = ExplanationFor(row.name);
    Compared c;
    c.ours.Attach(doc.GetBitmap());
    c.bytes = test::ReadFileBytes(file);
    // Files ImageMagick gets wrong are compared with its decode of the plain file.
    const fs::path suite = file.parent_path().parent_path();
    const fs::path decoded = explanation != nullptr && explanation->plainFile != nullptr
                                 ? suite / explanation->plainFile
                                 : file;
    std::string error;
    if (!DecodeWithImageMagick(decoded, c.reference, error)) {
        row.pixels = "not compared: " + error;
        row.unexplained = true;
        return;
    }
    if (c.reference.width != c.ours.Width() || c.reference.height != c.ours.Height()) {
        row.pixels = "ImageMagick gives " + std::to_string(c.reference.width) + " x " +
                     std::to_string(c.reference.height);
        row.unexplained = true;
        return;
    }
    bmp::BmpLayout layout;
    if (const Status parsed = png ? Status::Ok() : bmp::ParseBmpLayout(c.bytes, layout); !parsed) {
        row.pixels = "not compared: " + parsed.message;
        row.unexplained = true;
        return;
    }
    int differing = 0;
    int unexplained = 0;
    std::string first;
    for (int y = 0; y < c.ours.Height(); ++y) {
        for (int x = 0; x < c.ours.Width(); ++x) {
            // A 32-bit block keeps the file's alpha in its top byte; it is not a colour.
            const uint32_t loaded = c.ours.GetPixel(x, y, false) & 0xFFFFFF;
            const uint32_t expected = RuleColour(c, png, x, y);
            if (loaded == expected) continue;
            if (differing++ == 0) {
                char text[96];
                std::snprintf(text, sizeof text, " (first at %d, %d: %06X, reference %06X)", x, y,
                              loaded, expected);
                first = text;
            }
            if (explanation == nullptr || !ExplainedPixel(*explanation, c, layout, x, y, loaded)) {
                ++unexplained;
            }
        }
    }
    const int total = c.ours.Width() * c.ours.Height();
    const std::string against =
        decoded == file ? "" : "against " + std::string(explanation->plainFile) + ": ";
    if (differing == 0) {
        row.pixels = against + "all " + std::to_string(total) + " equal";
    } else {
        row.pixels = against + std::to_string(differing) + " of " + std::to_string(total) +
                     " differ" + first;
    }
    if (explanation != nullptr) {
        static const char* const kWhy[] = {
            "rule: pixels an RLE file skips keep colour-table entry 0",
            "rule: bit-field channels scaled with rounding; ImageMagick shifts bits",
            "ImageMagick decodes the file wrongly"};
        row.pixels += "; " + std::string(kWhy[static_cast<int>(explanation->why)]);
        if (*explanation->note != '\0') row.pixels += ": " + std::string(explanation->note);
    }
    if (unexplained > 0) {
        row.pixels += "; " + std::to_string(unexplained) + " UNEXPLAINED";
        row.unexplained = true;
    }
}

Row ReportFile(const fs::path& file, const std::string& name, bool png, bool compare) {
    Row row;
    row.name = name;
    CPIXMILLDoc doc;
    const Status status = doc.OnOpenDocument(file.string());
    if (!status) {
        row.result = "refused";
        const std::string prefix = file.string() + ": ";
        row.detail = status.message.starts_with(prefix) ? status.message.substr(prefix.size())
                                                        : status.message;
        return row;
    }
    row.result = "loaded";
    row.detail = SizeText(doc.GetBitmap()->Width(), doc.GetBitmap()->Height(), doc.GetBitCount());
    if (compare) ComparePixels(doc, file, png, row);
    return row;
}

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == extension) files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string EscapeCell(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    }
    return escaped;
}

// One table; returns the number of unexplained differences.
int PrintTable(const std::string& title, const std::vector<Row>& rows, bool compared) {
    int loaded = 0;
    int unexplained = 0;
    for (const Row& row : rows) {
        loaded += row.result == "loaded";
        unexplained += row.unexplained;
    }
    std::printf("#### %s: %zu files, %d loaded, %zu refused\n\n", title.c_str(), rows.size(),
                loaded, rows.size() - loaded);
    std::printf(compared ? "| file | result | size and depth, or message | pixels against "
                           "ImageMagick |\n|---|---|---|---|\n"
                         : "| file | result | size and depth, or message |\n|---|---|---|\n");
    for (const Row& row : rows) {
        std::printf("| %s | %s | %s |", row.name.c_str(), row.result.c_str(),
                    EscapeCell(row.detail).c_str());
        if (compared) std::printf(" %s |", EscapeCell(row.pixels).c_str());
        std::printf("\n");
    }
    std::printf("\n");
    return unexplained;
}

int Run(const fs::path& suites) {
    int unexplained = 0;
    const std::pair<const char*, bool> bmpFolders[] = {
        {"g", true}, {"q", true}, {"b", false}, {"x", false}};
    for (const auto& [folder, compare] : bmpFolders) {
        std::vector<Row> rows;
        for (const fs::path& file : FilesIn(suites / "bmpsuite" / folder, ".bmp")) {
            rows.push_back(ReportFile(file, std::string(folder) + "/" + file.filename().string(),
                                      false, compare));
        }
        unexplained += PrintTable(std::string("BMP Suite ") + folder, rows, compare);
    }
    std::vector<Row> rows;
    for (const fs::path& file : FilesIn(suites / "pngsuite", ".png")) {
        rows.push_back(ReportFile(file, file.filename().string(), true, true));
    }
    unexplained += PrintTable("PngSuite", rows, true);
    std::printf("Differences left unexplained: %d.\n", unexplained);
    return unexplained == 0 ? 0 : 1;
}

}  // namespace
}  // namespace pixmill

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: conformance_report SUITE_FOLDER\n");
        return 2;
    }
    return pixmill::Run(std::filesystem::absolute(argv[1]));
}
