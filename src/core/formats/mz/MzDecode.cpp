// MZ-2200 data read back: the assembler layouts, the eight-colour planes (assembler text,
// plane files, MZT files) and the BASIC programs. Every kind fills one picture of plane
// codes; the one- and eight-colour pictures are made from it the same way.
#include "formats/mz/MzFormats.h"

#include <optional>
#include <string>
#include <vector>

#include "base/AsmDataReader.h"
#include "base/BasicDataLines.h"
#include "base/BasicDataReader.h"
#include "base/FormatTable.h"
#include "base/TextScanner.h"
#include "convert/LossCheck.h"
#include "decode/DecodeJob.h"
#include "decode/PictureBuilder.h"
#include "formats/mz/Mz2200Asm.h"
#include "formats/mz/Mz2200Basic.h"
#include "formats/mz/Mz2200Color8.h"
#include "picture/ByteOrder.h"

namespace pixmill {

namespace {

constexpr int kByteDots = 8;
// "0XXXXh": the fewest characters a word takes.
constexpr uint64_t kWordChars = 6;

uint64_t WordCount(int width, int height) {
    return static_cast<uint64_t>(WordsPerRow(width)) * static_cast<uint64_t>(height);
}

// The plane codes of a picture, its rows and cells rounded up to whole words and cells so
// that every stored word has its place; only width x height of it becomes the picture.
class CPlanePicture {
  public:
    CPlanePicture(int width, int height)
        : m_nWidth(width),
          m_nHeight(height),
          m_nStride(static_cast<size_t>(WordsPerRow(width)) * kWordDots),
          m_codes(m_nStride * static_cast<size_t>(CellRowsOf(height)) * kCellRows) {}

    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    uint8_t Code(int x, int y) const {
        return m_codes[static_cast<size_t>(y) * m_nStride + static_cast<size_t>(x)];
    }
    // Sets `planeBit` in the codes of the `dots` dots from (x, y) whose bits `value` holds.
    void Unpack(int x, int y, int dots, uint16_t value, uint8_t planeBit, BitOrder order) {
        const size_t at = static_cast<size_t>(y) * m_nStride + static_cast<size_t>(x);
        UnpackBits(value, planeBit, order,
                   std::span(m_codes).subspan(at, static_cast<size_t>(dots)));
    }

  private:
    int m_nWidth;
    int m_nHeight;
    size_t m_nStride;
    std::vector<uint8_t> m_codes;
};

uint32_t DigitalColor(uint32_t code) {
    return ((code & kRedPlane) ? 0xFF0000u : 0u) | ((code & kGreenPlane) ? 0x00FF00u : 0u) |
           ((code & kBluePlane) ? 0x0000FFu : 0u);
}

// One plane: black and white, white for a set bit. More: the eight colours, indexed by
// their plane bits.
Status SetPlanePicture(CDecodeJob& job, const CPlanePicture& codes, size_t planeCount) {
    const bool oneColor = planeCount == 1;
    std::vector<uint32_t> palette;
    for (uint32_t code = 0; code < (oneColor ? 2u : 8u); ++code) {
        palette.push_back(oneColor ? (code ? 0xFFFFFFu : 0u) : DigitalColor(code));
    }
    Status status;
    std::unique_ptr<BmpImage> picture =
        MakeIndexedPicture(codes.Width(), codes.Height(),
                           IndexBitsFor(static_cast<int>(palette.size())), palette, status);
    if (!picture) return job.Error(status.message);
    for (int y = 0; y < codes.Height(); ++y) {
        for (int x = 0; x < codes.Width(); ++x) {
            const uint8_t code = codes.Code(x, y);
            SetIndex(*picture, x, y, oneColor ? (code != 0 ? 1u : 0u) : code);
        }
    }
    job.SetPicture(std::move(picture));
    return Status::Ok();
}

Status CheckSize(const CTextScanner& scanner, int64_t width, int64_t height) {
    if (Status size = CheckDimensions(width, height); !size) return scanner.Error(size.message);
    return Status::Ok();
}

// "<width> x <height> dot" and the line end.
Status ReadDots(CTextScanner& scanner, int64_t& width, int64_t& height) {
    if (Status status = scanner.ReadNumber(width); !status) return status;
    if (Status status = scanner.Expect(" x "); !status) return status;
    if (Status status = scanner.ReadNumber(height); !status) return status;
    if (Status status = scanner.Expect(" dot"); !status) return status;
    return ExpectLineEnd(scanner);
}

// Title, data name, "<width> x <height> dot".
Status ReadAsmHeader(CTextScanner& scanner, std::string_view title, int& width, int& height) {
    if (Status status = ExpectAsmComment(scanner, title); !status) return status;
    std::string name;
    if (Status status = ReadAsmComment(scanner, name); !status) return status;
    if (!scanner.Accept("\t; ")) return scanner.Expected("the size line '; W x H dot'");
    int64_t w = 0;
    int64_t h = 0;
    if (Status status = ReadDots(scanner, w, h); !status) return status;
    if (Status status = CheckSize(scanner, w, h); !status) return status;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return Status::Ok();
}

// Refuses a size the rest of the text cannot hold: `values` values of at least
// `leastChars` characters each. It keeps a few damaged bytes of a size line from making
// the decoder set aside room for a picture the file does not describe.
Status CheckTextHolds(const CTextScanner& scanner, uint64_t values, uint64_t leastChars) {
    if (values * leastChars <= scanner.Rest().size()) return Status::Ok();
    return scanner.Error("the file is too short for the " + std::to_string(values) +
                         " values its size line calls for");
}

Status ResolveStatedWidth(CDecodeJob& job, int stated) {
    int width = 0;
    return job.ResolveWidth(stated, width);
}

// The words of whole rows, as the whole-picture blocks hold them, into `codes`.
void UnpackRows(CPlanePicture& codes, std::span<const uint16_t> words, uint8_t planeBit) {
    const size_t perRow = static_cast<size_t>(WordsPerRow(codes.Width()));
    for (size_t i = 0; i < words.size(); ++i) {
        const int x = static_cast<int>(i % perRow) * kWordDots;
        codes.Unpack(x, static_cast<int>(i / perRow), kWordDots, words[i], planeBit,
                     BitOrder::LeftmostLow);
    }
}

// A block of whole rows: its comment line (when it has one), then exactly the words of the
// picture's rows.
Status ReadWholeBlock(CTextScanner& scanner, std::string_view title, uint8_t planeBit,
                      CPlanePicture& codes) {
    if (!title.empty()) {
        if (Status status = ExpectAsmComment(scanner, title); !status) return status;
    }
    std::vector<uint16_t> words;
    const size_t count =
        static_cast<size_t>(WordsPerRow(codes.Width())) * static_cast<size_t>(codes.Height());
    if (Status status = ReadDwWords(scanner, count, words); !status) return status;
    UnpackRows(codes, words, planeBit);
    return Status::Ok();
}

// The words of one band (a row of cells) as the layouts order them: column by column and,
// in a column, line by line; `words` holds lines.size() words per column for one plane.
void UnpackBand(CPlanePicture& codes, int band, std::span<const int> lines,
                std::span<const uint16_t> words, uint8_t planeBit) {
    for (size_t i = 0; i < words.size(); ++i) {
        const int column = static_cast<int>(i / lines.size());
        const int y = band * kCellRows + lines[i % lines.size()];
        codes.Unpack(column * kWordDots, y, kWordDots, words[i], planeBit, BitOrder::LeftmostLow);
    }
}

// One data line per plane, each of `count` words, for the words from `first` on of a band.
Status ReadPlaneLines(CTextScanner& scanner, const Mz2200Planes& planes, size_t count,
                      std::vector<std::vector<uint16_t>>& bandWords) {
    std::vector<uint16_t> line;
    for (size_t p = 0; p < planes.planes.size(); ++p) {
        if (Status status = ReadDwWords(scanner, count, line); !status) return status;
        bandWords[p].insert(bandWords[p].end(), line.begin(), line.end());
    }
    return Status::Ok();
}

void UnpackBandWords(CPlanePicture& codes, int band, std::span<const int> lines,
                     const Mz2200Planes& planes,
                     const std::vector<std::vector<uint16_t>>& bandWords) {
    for (size_t p = 0; p < planes.planes.size(); ++p) {
        UnpackBand(codes, band, lines, bandWords[p], planes.planes[p]);
    }
}

Status DecodeCharacters(CDecodeJob& job, const Mz2200Planes& planes, const CellLines& lines) {
    CTextScanner scanner(job.MainText(), job.InPath());
    int width = 0;
    int height = 0;
    if (Status status = ReadAsmHeader(scanner, TitleOf(planes, lines.name), width, height);
        !status) {
        return status;
    }
    if (Status status = ResolveStatedWidth(job, width); !status) return status;
    const uint64_t cells =
        static_cast<uint64_t>(WordsPerRow(width)) * static_cast<uint64_t>(CellRowsOf(height));
    if (Status status =
            CheckTextHolds(scanner, cells * lines.rows.size() * planes.planes.size(), kWordChars);
        !status) {
        return status;
    }
    CPlanePicture codes(width, height);
    int64_t number = 1;
    std::vector<std::vector<uint16_t>> bandWords(planes.planes.size());
    for (int band = 0; band < CellRowsOf(height); ++band) {
        for (auto& words : bandWords)
            words.clear();
        for (int column = 0; column < WordsPerRow(width); ++column) {
            const std::string comment = "Character " + std::to_string(number++);
            if (Status status = ExpectAsmComment(scanner, comment); !status) return status;
            if (Status status = ReadPlaneLines(scanner, planes, lines.rows.size(), bandWords);
                !status) {
                return status;
            }
        }
        UnpackBandWords(codes, band, lines.rows, planes, bandWords);
    }
    if (Status status = ExpectTextEnd(scanner); !status) return status;
    return SetPlanePicture(job, codes, planes.planes.size());
}

// The width from a strip label ("<width> x 4 dot" or "Num: 1, <width> x 4 dot").
Status ReadFirstStripLabel(CTextScanner& scanner, const StripStyle& style, int& width) {
    if (!scanner.Accept("\t; ")) return scanner.Expected("the strip line '; W x 4 dot'");
    if (style.firstNumber != 0) {
        const std::string number = "Num: " + std::to_string(style.firstNumber) + ", ";
        if (!scanner.Accept(number)) return scanner.Expected("'" + number + "'");
    }
    int64_t w = 0;
    int64_t h = 0;
    if (Status status = ReadDots(scanner, w, h); !status) return status;
    if (h != 4) return scanner.Error("a strip is 4 lines, not " + std::to_string(h));
    if (Status status = CheckSize(scanner, w, 1); !status) return status;
    width = static_cast<int>(w);
    return Status::Ok();
}

// Strips until the text ends; the height is 8 rows a strip.
Status DecodeStrips(CDecodeJob& job, const StripStyle& style) {
    CTextScanner scanner(job.MainText(), job.InPath());
    const int titleLine = scanner.Line();
    std::string title;
    std::string name;
    if (Status status = ReadAsmComment(scanner, title); !status) return status;
    if (Status status = ReadAsmComment(scanner, name); !status) return status;
    int width = 0;
    if (Status status = ReadFirstStripLabel(scanner, style, width); !status) return status;
    if (title != StripTitle(style, width)) {
        return Status::Error(job.InPath() + ": line " + std::to_string(titleLine) +
                             ": expected the title '" + StripTitle(style, width) + "'");
    }
    if (Status status = ResolveStatedWidth(job, width); !status) return status;
    const size_t perStrip = static_cast<size_t>(WordsPerRow(width)) * kStripRows.size();
    std::vector<std::vector<std::vector<uint16_t>>> strips;
    for (int strip = 0;; ++strip) {
        if (strip > 0) {
            if (Status status = ExpectAsmComment(scanner, StripLabel(style, strip, width));
                !status) {
                return status;
            }
        }
        std::vector<std::vector<uint16_t>> words(style.planes.planes.size());
        for (size_t first = 0; first < perStrip; first += 16) {
            const size_t count = std::min<size_t>(16, perStrip - first);
            if (Status status = ReadPlaneLines(scanner, style.planes, count, words); !status) {
                return status;
            }
        }
        strips.push_back(std::move(words));
        if (scanner.Rest().find_first_not_of(" \t\r\n") == std::string_view::npos) break;
        if (static_cast<int64_t>(strips.size()) * kCellRows >= kMaxDimension) {
            return scanner.Error("more strips than a picture of 32768 rows holds");
        }
    }
    CPlanePicture codes(width, static_cast<int>(strips.size()) * kCellRows);
    for (size_t s = 0; s < strips.size(); ++s) {
        UnpackBandWords(codes, static_cast<int>(s), kStripRows, style.planes, strips[s]);
    }
    return SetPlanePicture(job, codes, style.planes.planes.size());
}

Status DecodeWholePicture(CDecodeJob& job) {
    CTextScanner scanner(job.MainText(), job.InPath());
    int width = 0;
    int height = 0;
    if (Status status = ReadAsmHeader(scanner, TitleOf(kOneColor, {}), width, height); !status) {
        return status;
    }
    if (Status status = ResolveStatedWidth(job, width); !status) return status;
    if (Status status = CheckTextHolds(scanner, WordCount(width, height), kWordChars); !status) {
        return status;
    }
    CPlanePicture codes(width, height);
    if (Status status = ReadWholeBlock(scanner, {}, kLitPlane, codes); !status) return status;
    if (Status status = ExpectTextEnd(scanner); !status) return status;
    return SetPlanePicture(job, codes, 1);
}

// The mask block's words as a mask: the picture's size when they fill it, else rows of
// as many words as the picture's rows hold (or one) -- the mask was a picture of its own
// size, which the file does not state; any of these gives the same words again.
Status SetMaskFromWords(CDecodeJob& job, std::span<const uint16_t> words, int width, int height) {
    const size_t perRow = static_cast<size_t>(WordsPerRow(width));
    int maskWidth = width;
    size_t rows = static_cast<size_t>(height);
    if (words.size() != perRow * rows) {
        const size_t across = words.size() % perRow == 0 ? perRow : 1;
        maskWidth = static_cast<int>(across) * kWordDots;
        rows = words.size() / across;
    }
    if (Status size = CheckDimensions(maskWidth, static_cast<int64_t>(rows)); !size) {
        return job.Error("the mask block: " + size.message);
    }
    CPlanePicture bits(maskWidth, static_cast<int>(rows));
    UnpackRows(bits, words, kLitPlane);
    Status status;
    std::unique_ptr<BmpImage> mask =
        MakeColorPicture(maskWidth, static_cast<int>(rows), false, status);
    if (!mask) return job.Error(status.message);
    for (int y = 0; y < bits.Height(); ++y) {
        for (int x = 0; x < bits.Width(); ++x) {
            SetColor(*mask, x, y, bits.Code(x, y) != 0 ? 0xFFFFFFu : 0u);
        }
    }
    job.SetMask(std::move(mask));
    return Status::Ok();
}

constexpr std::string_view kColor8Title = "MZ-2200 8 Color picture data";
constexpr std::string_view kColor8MaskTitle = "MZ-2200 8 Color and Mask picture data";
constexpr PlaneBlock kColorBlocks[] = {
    {kBluePlane, "Blue data"}, {kRedPlane, "Red data"}, {kGreenPlane, "Green data"}};

Status DecodeColor8Asm(CDecodeJob& job) {
    CTextScanner scanner(job.MainText(), job.InPath());
    const bool masked = scanner.Rest().starts_with("\t; " + std::string(kColor8MaskTitle));
    int width = 0;
    int height = 0;
    if (Status status =
            ReadAsmHeader(scanner, masked ? kColor8MaskTitle : kColor8Title, width, height);
        !status) {
        return status;
    }
    if (Status status = ResolveStatedWidth(job, width); !status) return status;
    std::vector<uint16_t> maskWords;
    if (masked) {
        if (Status status = ExpectAsmComment(scanner, "Mask data"); !status) return status;
        if (Status status = ReadDwLines(scanner, maskWords); !status) return status;
        if (maskWords.empty()) return scanner.Expected("the mask's data lines");
    }
    if (Status status = CheckTextHolds(scanner, 3 * WordCount(width, height), kWordChars);
        !status) {
        return status;
    }
    CPlanePicture codes(width, height);
    for (const PlaneBlock& block : kColorBlocks) {
        if (Status status = ReadWholeBlock(scanner, block.title, block.plane, codes); !status) {
            return status;
        }
    }
    if (Status status = ExpectTextEnd(scanner); !status) return status;
    if (masked) {
        if (Status status = SetMaskFromWords(job, maskWords, width, height); !status) {
            return status;
        }
    }
    return SetPlanePicture(job, codes, 3);
}

constexpr char kPlaneLetters[] = {'B', 'R', 'G'};

// The name convert was given when `inPath` is one of the plane files it wrote.
std::optional<std::string> MainNameOfPlaneFile(const std::string& inPath,
                                               std::string_view extension) {
    const size_t slash = inPath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (const char letter : kPlaneLetters) {
        for (size_t at = inPath.find(letter, nameStart); at != std::string::npos;
             at = inPath.find(letter, at + 1)) {
            std::string main = inPath;
            main.erase(at, 1);
            if (PlaneFilePath(main, extension, letter) == inPath) return main;
        }
    }
    return std::nullopt;
}

// A plane file that cannot be read; when INPUT is itself a plane file, the message says
// which name decode takes instead.
Status PlaneFileMissing(const CDecodeJob& job, const Status& failure) {
    const std::string_view extension = KindExtension(job.Kind());
    const std::optional<std::string> main = MainNameOfPlaneFile(job.InPath(), extension);
    if (!main) return failure;
    std::string planes;
    for (const char letter : kPlaneLetters) {
        planes += (planes.empty()               ? ""
                   : letter == kPlaneLetters[2] ? " and "
                                                : ", ") +
                  PlaneFilePath(*main, extension, letter);
    }
    return Status::Error(failure.message + "; " + job.InPath() +
                         " is a plane file: give decode the name convert was given, " + *main +
                         ", and it reads " + planes);
}

// One plane file's bytes, behind its MZT header in the MZT kind.
Status ReadPlaneFile(CDecodeJob& job, char letter, std::vector<uint8_t>& plane) {
    const FileKind kind = job.Kind();
    const std::string path = PlaneFilePath(job.InPath(), KindExtension(kind), letter);
    if (Status status = job.ReadFile(path, plane); !status) return PlaneFileMissing(job, status);
    if (kind != FileKind::MZT) return Status::Ok();
    if (plane.size() < kMztHeaderSize) {
        return Status::Error(path + ": shorter than the 128-byte MZT header");
    }
    const size_t stated = ReadLe16(&plane[18]);
    if (plane[0] != 0x01 || stated != plane.size() - kMztHeaderSize) {
        return Status::Error(path + ": the MZT header states " + std::to_string(stated) +
                             " bytes of machine code, but " +
                             std::to_string(plane.size() - kMztHeaderSize) + " follow it");
    }
    plane.erase(plane.begin(), plane.begin() + kMztHeaderSize);
    return Status::Ok();
}

Status DecodeColor8Planes(CDecodeJob& job) {
    int width = 0;
    if (Status status = job.ResolveWidth(std::nullopt, width); !status) return status;
    const size_t bytesPerRow = (static_cast<size_t>(width) + kByteDots - 1) / kByteDots;
    std::vector<uint8_t> planes[3];
    for (size_t p = 0; p < 3; ++p) {
        if (Status status = ReadPlaneFile(job, kPlaneLetters[p], planes[p]); !status) {
            return status;
        }
        if (planes[p].size() != planes[0].size()) {
            return job.Error("the plane files hold " + std::to_string(planes[0].size()) + " and " +
                             std::to_string(planes[p].size()) +
                             " bytes; all three must be the same size");
        }
    }
    if (planes[0].empty() || planes[0].size() % bytesPerRow != 0) {
        return job.Error("each plane holds " + std::to_string(planes[0].size()) +
                         " bytes, not a whole number of rows of " + std::to_string(bytesPerRow) +
                         " bytes (" + std::to_string(width) + " dots)");
    }
    const size_t rows = planes[0].size() / bytesPerRow;
    if (Status size = CheckDimensions(width, static_cast<int64_t>(rows)); !size) {
        return job.Error(size.message);
    }
    CPlanePicture codes(width, static_cast<int>(rows));
    for (size_t p = 0; p < 3; ++p) {
        for (size_t i = 0; i < planes[p].size(); ++i) {
            codes.Unpack(static_cast<int>(i % bytesPerRow) * kByteDots,
                         static_cast<int>(i / bytesPerRow), kByteDots, planes[p][i],
                         kColorBlocks[p].plane, BitOrder::LeftmostLow);
        }
    }
    return SetPlanePicture(job, codes, 3);
}

// BASIC: three REM lines, then the blocks of DATA lines, bytes column by column.
Status DecodeBasic(CDecodeJob& job, const BasicFormat& format) {
    CTextScanner scanner(job.MainText(), job.InPath());
    std::string name;
    if (Status status = ExpectRemLine(scanner, 10, format.title); !status) return status;
    if (Status status = ReadRemLine(scanner, 20, name); !status) return status;
    if (Status status = ExpectRemStart(scanner, 30); !status) return status;
    int64_t w = 0;
    int64_t h = 0;
    if (Status status = ReadDots(scanner, w, h); !status) return status;
    if (Status status = CheckSize(scanner, w, h); !status) return status;
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    if (Status status = ResolveStatedWidth(job, width); !status) return status;
    const size_t columns = (static_cast<size_t>(width) + kByteDots - 1) / kByteDots;
    const size_t count = columns * static_cast<size_t>(height);
    const auto blocks =
        NumberBasicBlocks(format, CDataLineWriter::LineCount(static_cast<int64_t>(count)));
    if (!blocks) {
        return job.Error("a " + std::to_string(width) + " x " + std::to_string(height) +
                         " picture needs line numbers past 65535; no program holds it");
    }
    // A value is at least one digit and a separator.
    if (Status status = CheckTextHolds(scanner, count * format.planes.size(), 2); !status) {
        return status;
    }
    CPlanePicture codes(width, height);
    std::vector<uint8_t> values;
    for (size_t p = 0; p < format.planes.size(); ++p) {
        const BasicBlockLines& lines = (*blocks)[p];
        if (lines.remLine) {
            if (Status status = ExpectRemLine(scanner, *lines.remLine, format.planes[p].remText);
                !status) {
                return status;
            }
        }
        if (Status status =
                ReadDataLines(scanner, lines.firstDataLine, kBasicLineStep, count, values);
            !status) {
            return status;
        }
        for (size_t i = 0; i < count; ++i) {
            codes.Unpack(static_cast<int>(i / static_cast<size_t>(height)) * kByteDots,
                         static_cast<int>(i % static_cast<size_t>(height)), kByteDots, values[i],
                         format.planes[p].plane, BitOrder::LeftmostHigh);
        }
    }
    if (Status status = ExpectTextEnd(scanner); !status) return status;
    return SetPlanePicture(job, codes, format.planes.size());
}

// The colours the data gives back: white for a set bit of the one plane (any component
// greater than 1, or the blue one alone), the eight colours for the three planes.
uint32_t PlaneValue(uint32_t color) {
    return PlaneCode(color);
}

uint32_t BluePlaneValue(uint32_t color) {
    return PlaneCode(color) & kBluePlane;
}

uint32_t OnePlaneColor(uint32_t value) {
    return value != 0 ? 0xFFFFFFu : 0u;
}

constexpr PixelTarget kLitTarget{PlaneValue, OnePlaneColor, PixelTarget::Rule::LitByAnyComponent,
                                 "black and white"};
constexpr PixelTarget kBlueTarget{BluePlaneValue, OnePlaneColor,
                                  PixelTarget::Rule::LitByAnyComponent, "black and white"};
constexpr PixelTarget kEightColorTarget{PlaneValue, DigitalColor, PixelTarget::Rule::EachComponent,
                                        "8 colours"};

}  // namespace

Status ReadFormat(CDecodeJob& job, const AsmLayout& layout) {
    if (layout.characters) return DecodeCharacters(job, *layout.planes, *layout.characters);
    if (layout.strips) return DecodeStrips(job, *layout.strips);
    return DecodeWholePicture(job);
}

Status Mz2200Color8Format::Decode(CDecodeJob& job) const {
    return job.Kind() == FileKind::ASM ? DecodeColor8Asm(job) : DecodeColor8Planes(job);
}

Status ReadFormat(CDecodeJob& job, const BasicFormat& format) {
    return DecodeBasic(job, format);
}

namespace {

// The bytes of "\tDW" data of a picture's planes: a word per 16 dots of each row the layout
// keeps (`keptRows` of every band of 8; all rows when empty), for each plane.
uint64_t AsmPlaneBytes(const BmpImage& picture, std::span<const int> keptRows, size_t planes) {
    const uint64_t rows =
        keptRows.empty() ? static_cast<uint64_t>(picture.Height())
                         : static_cast<uint64_t>(CellRowsOf(picture.Height())) * keptRows.size();
    return 2 * static_cast<uint64_t>(WordsPerRow(picture.Width())) * rows * planes;
}

}  // namespace

void CheckFormatLoss(const CLossInput& input, const AsmLayout& layout, CLossReport& report) {
    // Every column is converted (cells past the right edge read dark dots), but only the
    // layout's rows of every band.
    std::span<const int> keptRows;
    if (layout.characters) keptRows = layout.characters->rows;
    if (layout.strips) keptRows = kStripRows;
    const ConvertedRows rows{keptRows, kCellRows};
    ReportInexactPixels(input, layout.planes->planes.size() == 1 ? kLitTarget : kEightColorTarget,
                        report, rows);
    if (!keptRows.empty()) ReportSkippedRows(input, keptRows, kCellRows, report);
    ReportAsmDataSize(AsmPlaneBytes(input.picture, keptRows, layout.planes->planes.size()), report);
}

void Mz2200Color8Format::CheckLoss(const CLossInput& input, CLossReport& report) const {
    ReportInexactPixels(input, kEightColorTarget, report);
    if (input.kind != FileKind::ASM) return;
    // The mask block, when there is one, comes first in the same text.
    const uint64_t maskBytes = input.mask ? AsmPlaneBytes(*input.mask, {}, 1) : 0;
    ReportAsmDataSize(maskBytes + AsmPlaneBytes(input.picture, {}, kEightColor.planes.size()),
                      report);
}

void CheckFormatLoss(const CLossInput& input, const BasicFormat& format, CLossReport& report) {
    ReportInexactPixels(input, format.planes.size() == 1 ? kBlueTarget : kEightColorTarget, report);
}

}  // namespace pixmill
