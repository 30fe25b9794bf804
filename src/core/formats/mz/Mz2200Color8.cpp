/*
 * Writes the MZ-2200 eight-colour format. The assembler kind writes an optional mask block, then
 * blue, red and green blocks, all through WriteMz2200WholeBlocks. The binary kinds write three
 * plane files, row by row, 8 dots to a byte with the leftmost dot in bit 0; PlaneFilePath names
 * them with the letters B, R and G. The MZT kind puts a header from MakeMztHeader before each
 * plane, so its plane size must fit in 16 bits. Files lists the same paths the conversion creates.
 */
#include "formats/mz/Mz2200Color8.h"

#include <optional>
#include <vector>

#include "base/Narrow.h"
#include "convert/ConversionJob.h"
#include "formats/mz/Mz2200Asm.h"
#include "formats/mz/MzFormats.h"
#include "formats/mz/PixelCodes.h"
#include "picture/ByteOrder.h"

namespace pixmill {

namespace {

constexpr int kByteDots = 8;
constexpr char kPlaneLetters[] = {'B', 'R', 'G'};
constexpr uint8_t kPlanes[] = {kBluePlane, kRedPlane, kGreenPlane};

constexpr uint8_t kMztMachineCode = 0x01;
constexpr uint8_t kMztNameEnd = 0x0D;
constexpr size_t kMztNameLength = 16;
constexpr uint16_t kMztLoadAddress = 0xC000;
constexpr uint16_t kMztExecutionAddress = 0x00B1;

// Only '/' separates directories here; a path without one is taken whole as the name.
std::string_view FileNameOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void WriteAsm(CConversionJob& job) {
    const BmpImage* mask = job.MaskImage();
    std::string header;
    AppendMz2200AsmHeader(
        header, mask ? "MZ-2200 8 Color and Mask picture data" : "MZ-2200 8 Color picture data",
        job, DotsText(job.Width(), job.Height()));
    CRawFile& out = job.CreateMain();
    out.WriteText(header);
    // Each WriteMz2200WholeBlocks call counts one unit per row, so the total is picture rows plus
    // mask rows.
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()) +
                      (mask ? static_cast<uint64_t>(mask->Height()) : 0));
    // The mask is a picture of its own, walked at its own size.
    const PlaneBlock maskBlock[] = {{kLitPlane, "Mask data"}};
    // The mask block comes first, and a stop during it skips the colour blocks.
    if (mask && !WriteMz2200WholeBlocks(job, out, CPixelRows(*mask), maskBlock)) return;
    const PlaneBlock colorBlocks[] = {
        {kBluePlane, "Blue data"}, {kRedPlane, "Red data"}, {kGreenPlane, "Green data"}};
    WriteMz2200WholeBlocks(job, out, job.PictureRows(), colorBlocks);
}

void WritePlaneFiles(CConversionJob& job, FileKind kind) {
    const bool mzt = kind == FileKind::MZT;
    // Rounds up: a width of 20 gives 3 bytes per row.
    const size_t bytesPerRow = (static_cast<size_t>(job.Width()) + kByteDots - 1) / kByteDots;
    const int64_t planeSize = static_cast<int64_t>(bytesPerRow) * job.Height();
    const std::optional<uint16_t> sizeField = CheckedNarrow<uint16_t>(planeSize);
    // Only MZT needs the size. A width of 640 gives 80 bytes per row, so 200 rows (16000) fit and
    // 1000 rows (80000) fail; the BIN kind writes either.
    if (mzt && !sizeField) {
        job.Fail("cannot write " + job.OutName() + ": the picture is " +
                 std::to_string(job.Width()) + " x " + std::to_string(job.Height()) +
                 " dots, so each plane holds " + std::to_string(planeSize) +
                 " bytes, more than the 65535 an MZT header can state; use the BIN kind");
        return;
    }
    std::array<CRawFile*, 3> files{};
    for (size_t p = 0; p < files.size(); ++p) {
        const std::string path =
            PlaneFilePath(job.OutPath(), KindExtension(kind), kPlaneLetters[p]);
        files[p] = &job.CreateDerivedOutput(path, /*keepOnCancel=*/false);
        if (mzt) {
            const auto header =
                MakeMztHeader(FileNameOf(job.OutPath()), kPlaneLetters[p], *sizeField);
            files[p]->Write(header.data(), header.size());
        }
    }
    CCodeRows rows(job.PictureRows(), bytesPerRow * kByteDots, PlaneCode);
    std::vector<uint8_t> bytes(bytesPerRow);
    job.SetTotalUnits(static_cast<uint64_t>(job.Height()));
    // Each row's bytes go to the B, R and G files in turn, and the one row buffer is reused for
    // each plane.
    for (int y = 0; y < job.Height(); ++y) {
        const std::span<const uint8_t> codes = rows.Read(y);
        for (size_t p = 0; p < files.size(); ++p) {
            for (size_t j = 0; j < bytesPerRow; ++j) {
                bytes[j] = static_cast<uint8_t>(PackBits(codes.subspan(j * kByteDots, kByteDots),
                                                         kPlanes[p], BitOrder::LeftmostLow));
            }
            files[p]->Write(bytes.data(), bytes.size());
        }
        if (!job.Continue()) return;
    }
}

}  // namespace

// Only the name after the last '/' is changed. Every occurrence of the extension gets the letter
// put in front of it, and the search resumes after the inserted text so it does not match again.
// With extension "bin" and letter R, "pic.bin" gives "pic.Rbin" and "pic.dat" gives "picR.dat". A
// name whose only dot is its first character gets the letter at its end.
std::string PlaneFilePath(std::string_view outPath, std::string_view extension, char letter) {
    const size_t nameStart = outPath.size() - FileNameOf(outPath).size();
    std::string name(outPath.substr(nameStart));
    const std::string planeExtension = letter + std::string(extension);
    size_t at = name.find(extension);
    if (at == std::string::npos) {
        // A leading dot starts a hidden name, not an extension.
        const size_t dot = name.rfind('.');
        name.insert(dot == std::string::npos || dot == 0 ? name.size() : dot, 1, letter);
    }
    for (; at != std::string::npos; at = name.find(extension, at + planeExtension.size())) {
        name.replace(at, extension.size(), planeExtension);
    }
    return std::string(outPath.substr(0, nameStart)) + name;
}

std::array<uint8_t, kMztHeaderSize> MakeMztHeader(std::string_view fileName, char letter,
                                                  uint16_t size) {
    // Bytes not set below stay zero from the value-initialisation.
    std::array<uint8_t, kMztHeaderSize> header{};
    header[0] = kMztMachineCode;
    size_t next = 0;
    bool letterPlaced = false;
    // The name field takes the file name up to its first dot or its end, then the letter, then
    // 0x0D padding. For example, "pic.bin" with G gives "picG" followed by twelve 0x0D. A name
    // with 16 or more characters before its dot fills the field with no letter.
    for (size_t i = 0; i < kMztNameLength; ++i) {
        uint8_t& field = header[1 + i];
        if (letterPlaced) {
            field = kMztNameEnd;
        } else if (next == fileName.size() || fileName[next] == '.') {
            field = static_cast<uint8_t>(letter);
            letterPlaced = true;
        } else {
            field = static_cast<uint8_t>(fileName[next++]);
        }
    }
    header[1 + kMztNameLength] = kMztNameEnd;
    // The size, load and execution addresses are stored low byte first at offsets 18, 20 and 22.
    WriteLe16(&header[18], size);
    WriteLe16(&header[20], kMztLoadAddress);
    WriteLe16(&header[22], kMztExecutionAddress);
    return header;
}

constexpr Mz2200Color8Format kMz2200Color8Format{};

void Mz2200Color8Format::Convert(CConversionJob& job) const {
    // The ASM kind writes one text file; every other kind goes to the three plane files.
    if (job.Kind() == FileKind::ASM) {
        WriteAsm(job);
    } else {
        WritePlaneFiles(job, job.Kind());
    }
}

// Returns the same paths WritePlaneFiles creates, in B, R, G order, for the non-ASM kinds.
std::vector<std::string> Mz2200Color8Format::Files(FileKind kind, std::string_view outPath) const {
    if (kind == FileKind::ASM) return {std::string(outPath)};
    std::vector<std::string> files;
    for (const char letter : kPlaneLetters) {
        files.push_back(PlaneFilePath(outPath, KindExtension(kind), letter));
    }
    return files;
}

}  // namespace pixmill
