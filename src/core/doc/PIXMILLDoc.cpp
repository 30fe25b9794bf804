/*
 * Keeps the document's picture and mask, loads files into whichever one is shown, applies edits to
 * them and runs a conversion on a worker thread. Loading reads a file whose first bytes pass a
 * type check, Serialize routes it by type to the BMP or PNG loader, and InstallPicture with
 * FinishLoad set the enable flags, file identity and title. Edits go through CheckEditable and
 * GuardAllocation and install results only after they are built, so a failure leaves the old
 * pictures. StartConversion copies the document's state into a request for the worker, which ends
 * with EndConversion; StopConversion cancels and waits, and every load is refused while a
 * conversion runs.
 */
#include "doc/PIXMILLDoc.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>
#include <vector>

#include "base/FormatTable.h"
#include "base/OutputFiles.h"
#include "edit/Color8.h"
#include "edit/Mask.h"
#include "edit/Remap1Dto2D.h"
#include "edit/Resize.h"
#include "picture/BmpReader.h"
#include "picture/DibAccess.h"
#include "picture/FileType.h"
#include "picture/PngBuffer.h"
#include "picture/PngConvert.h"
#include "picture/PngIndexed.h"

namespace pixmill {

namespace {

// The default launcher stored in m_launchThread; std::thread reports a failure to start by
// throwing std::system_error, which StartConversion catches.
std::thread LaunchStdThread(std::function<void()> work) {
    return std::thread(std::move(work));
}

// The mask is a 24-bit grey picture: each pixel's grey level is the blue component of the
// loaded file's colour there.
std::unique_ptr<BmpImage> BuildGreyMask(const BmpImage& source) {
    CDibAccess dib;
    dib.Attach(&source);
    // The mask has the source's width and height.
    auto mask = BmpImage::CreateStandard24(dib.Width(), dib.Height());
    for (int y = 0; y < dib.Height(); ++y) {
        uint8_t* row = mask->Row(y);
        for (int x = 0; x < dib.Width(); ++x) {
            const uint8_t grey = static_cast<uint8_t>(dib.GetPixel(x, y, false) & 0xFF);
            // The same byte goes into blue, green and red, so the pixel is grey.
            std::memset(row + 3 * static_cast<size_t>(x), grey, 3);
        }
    }
    return mask;
}

// The edits' names, which begin their messages.
constexpr std::string_view kEdit1Dto2D = "1D to 2D";
constexpr std::string_view kEditWidthDouble = "width x2";
constexpr std::string_view kEditHeightHalf = "height 1/2";
constexpr std::string_view kEditColor8 = "8 colours";
constexpr std::string_view kEditDither8 = "2x2 dithering";
constexpr std::string_view kEditMakeMask = "make mask";
constexpr std::string_view kEditFit = "fit";

// Gives messages such as "width x2: reason".
Status EditError(std::string_view edit, const std::string& reason) {
    return Status::Error(std::string(edit) + ": " + reason);
}

// 1D to 2D regroups tiles of indexes: only 4- and 8-bit pictures have them.
int Enable1Dto2DFor(int bitCount) {
    // Returned as an int because the enable flags are ints.
    return bitCount == 4 || bitCount == 8 ? 1 : 0;
}

}  // namespace

CPIXMILLDoc::CPIXMILLDoc() : m_launchThread(LaunchStdThread) {}

CPIXMILLDoc::~CPIXMILLDoc() {
    // The worker's job captures `this`, so it has to end before the document goes away.
    StopConversion();
}

Status CPIXMILLDoc::ReadPictureFile(const std::string& path, CFile& file,
                                    const std::function<void(std::span<const uint8_t>)>& headSeen) {
    // The first bytes tell a file that is no picture, or not the kind its name says,
    // before a large file is read whole.
    const auto checkHead = [&](std::span<const uint8_t> head) {
        // The head is checked against the path's name; headSeen runs only on an accepted head,
        // before the rest of the file is read.
        Status status = CheckPictureType(path, head);
        if (status && headSeen) headSeen(head);
        return status;
    };
    return CFile::Read(path, file, checkHead);
}

Status CPIXMILLDoc::OnOpenDocument(const std::string& path) {
    CFile file;
    // The file is read before any conversion is stopped, so a file that is refused leaves a
    // running conversion alone.
    if (Status status = ReadPictureFile(path, file); !status) return status;
    // Loads refuse to run while busy, so the conversion has to be stopped first; the file's bytes
    // are then moved into the BMP reader.
    StopConversion();
    return Serialize(file, &file.m_data);
}

Status CPIXMILLDoc::OpenPictureAndStart(const std::string& path,
                                        const std::function<Status()>& started) {
    // A nonzero m_nShow means the mask is shown, and a load would go to the mask.
    if (m_nShow != 0) {
        return Status::Error(path + ": cannot open as the picture while the mask is shown");
    }
    bool png = false;
    CPngEarlyBlock earlyBlock;
    const auto headSeen = [&](std::span<const uint8_t> head) {
        // A palette PNG that keeps its indexes is loaded whole, as a BMP is.
        png = PictureTypeOf(path, head) == PictureFileType::Png && !m_bKeepPngIndexes;
        // The early block starts from the head, and the PNG decoder takes it once it knows the
        // picture's size.
        if (png) earlyBlock.Start(head);
    };
    CFile file;
    if (Status status = ReadPictureFile(path, file, headSeen); !status) return status;
    StopConversion();
    if (png) {
        return LoadPngAndStart(file, started, [&earlyBlock](uint32_t width, uint32_t height) {
            return earlyBlock.Take(width, height);
        });
    }
    if (Status loaded = Serialize(file, &file.m_data); !loaded) return loaded;
    return started();
}

Status CPIXMILLDoc::LoadPngAndStart(const CFile& file, const std::function<Status()>& started,
                                    const PngBlockMaker& makeBlock) {
    // ReadPictureFile has checked the file's type on its first bytes.
    PictureState before = SavePictureState();
    bool installed = false;
    std::optional<Status> refused;
    // The decoder calls this once the picture's block exists, while its rows may still be
    // arriving; `started` can then begin a conversion that reads m_pPictureRows as rows come in. A
    // refusal by `started` is kept for the return value.
    const auto begin = [&](std::shared_ptr<const BmpImage> block,
                           std::shared_ptr<const CRowsReady> rows) {
        m_nImageSize = static_cast<int>(block->Size());
        InstallPicture(std::move(block));
        m_pPictureRows = std::move(rows);
        installed = true;
        FinishLoad(file);
        Status status = started();
        if (!status) refused = status;
        return status;
    };
    std::string error;
    const bool loaded = DecodePngPublishingRows(file.m_data.data(), file.m_data.size(),
                                                /*isPicture=*/true, begin, error, makeBlock);
    // Cleared after decoding ends either way, so a later request carries no rows.
    m_pPictureRows.reset();
    if (loaded) return Status::Ok();
    // The rows have ended as failed: a conversion started on them stops and drops its
    // outputs by itself. A cancel would keep the side files that survive one.
    WaitForConversion();
    // Restored only if begin ran; otherwise nothing was changed.
    if (installed) RestorePictureState(std::move(before));
    // A refusal from `started` is reported before the decoder's error.
    if (refused) return *refused;
    return Status::Error(file.m_strGivenPath + ": " + error);
}

void CPIXMILLDoc::DeleteContents() {
    StopConversion();
    // Clears only the image now shown, with its file identity.
    if (m_nShow == 0) {
        m_pBitmap.reset();
        m_pictureFile.reset();
    } else {
        m_pMask.reset();
        m_maskFile.reset();
    }
}

Status CPIXMILLDoc::Serialize(const CFile& file) {
    return Serialize(file, nullptr);
}

// With `takeBytes` set, the BMP reader gets the bytes by move; the PNG path decodes from
// file.m_data and ignores it.
Status CPIXMILLDoc::Serialize(const CFile& file, std::vector<uint8_t>* takeBytes) {
    if (Status type = CheckPictureType(file.GetFileName(), file.m_data); !type) {
        return Status::Error(file.m_strGivenPath + ": " + type.message);
    }
    const bool png = PictureTypeOf(file.GetFileName(), file.m_data) == PictureFileType::Png;
    if (png) return LoadPng(file);
    return takeBytes != nullptr ? LoadBmp(file, std::move(*takeBytes)) : LoadBmp(file);
}

Status CPIXMILLDoc::RefuseWhileBusy(const std::string& what) const {
    if (!IsBusy()) return Status::Ok();
    return Status::Error(what + ": cannot load while a conversion is running");
}

Status CPIXMILLDoc::LoadBmp(const CFile& file) {
    if (Status busy = RefuseWhileBusy(file.m_strGivenPath); !busy) return busy;
    std::unique_ptr<BmpImage> image;
    const Status read = ReadBmpImage(file.m_data, image);
    return InstallBmp(file, read, std::move(image), file.m_data.size());
}

Status CPIXMILLDoc::LoadBmp(const CFile& file, std::vector<uint8_t>&& bytes) {
    if (Status busy = RefuseWhileBusy(file.m_strGivenPath); !busy) return busy;
    // Taken before the move empties `bytes`.
    const size_t fileSize = bytes.size();
    std::unique_ptr<BmpImage> image;
    const Status read = ReadBmpImage(std::move(bytes), image);
    return InstallBmp(file, read, std::move(image), fileSize);
}

Status CPIXMILLDoc::InstallBmp(const CFile& file, const Status& read,
                               std::unique_ptr<BmpImage> image, size_t fileSize) {
    if (!read) return Status::Error(file.m_strGivenPath + ": " + read.message);
    // For a BMP this is the file's size; the PNG loaders use the decoded block's size.
    m_nImageSize = static_cast<int>(fileSize);
    if (m_nShow == 0) {
        InstallPicture(std::move(image));
    } else {
        // With the mask shown, the BMP becomes a grey mask and the picture stays as it was.
        m_pMask = BuildGreyMask(*image);
    }
    FinishLoad(file);
    return Status::Ok();
}

Status CPIXMILLDoc::LoadPng(const CFile& file) {
    if (Status busy = RefuseWhileBusy(file.m_strGivenPath); !busy) return busy;
    const bool picture = m_nShow == 0;
    std::string error;
    std::unique_ptr<BmpImage> image;
    // A null result with no error falls through to decoding as a block; a null result with an
    // error fails.
    if (picture && m_bKeepPngIndexes) {
        image = DecodePngKeepingIndexes(file.m_data.data(), file.m_data.size(), error);
        if (!image && !error.empty()) return Status::Error(file.m_strGivenPath + ": " + error);
    }
    if (!image) image = DecodePngAsBlock(file.m_data.data(), file.m_data.size(), picture, error);
    if (!image) return Status::Error(file.m_strGivenPath + ": " + error);
    m_nImageSize = static_cast<int>(image->Size());
    if (picture) {
        InstallPicture(std::move(image));
    } else {
        m_pMask = std::move(image);
    }
    FinishLoad(file);
    return Status::Ok();
}

// Installs a picture that comes from no file: the title serves as the path and no file identity is
// kept.
Status CPIXMILLDoc::SetPicture(std::unique_ptr<BmpImage> image, const std::string& title) {
    if (Status busy = RefuseWhileBusy(title); !busy) return busy;
    if (!image) return Status::Error(title + ": no picture");
    m_nImageSize = static_cast<int>(image->Size());
    InstallPicture(std::move(image));
    // With the identity gone, InputFiles no longer lists a picture file.
    m_pictureFile.reset();
    m_strFilePath = title;
    SetTitle(title);
    UpdateAllViews();
    return Status::Ok();
}

// Copies the shared pointers, so the saved picture stays alive while another is installed.
CPIXMILLDoc::PictureState CPIXMILLDoc::SavePictureState() const {
    return {m_pBitmap,       m_pictureFile,   m_nImageSize,     m_nBitCount,
            m_nPictureWidth, m_bEnable1Dto2D, m_bEnableConvert, m_bEnableFit,
            m_bEnableEdit,   m_strFilePath,   m_strTitle};
}

void CPIXMILLDoc::RestorePictureState(PictureState state) {
    m_pBitmap = std::move(state.picture);
    m_pictureFile = std::move(state.file);
    m_nImageSize = state.imageSize;
    m_nBitCount = state.bitCount;
    m_nPictureWidth = state.pictureWidth;
    m_bEnable1Dto2D = state.enable1Dto2D;
    m_bEnableConvert = state.enableConvert;
    m_bEnableFit = state.enableFit;
    m_bEnableEdit = state.enableEdit;
    m_strFilePath = std::move(state.filePath);
    SetTitle(state.title);
    UpdateAllViews();
}

// 1D to 2D is enabled only for 4- and 8-bit pictures; the other edits and conversion are enabled
// for any picture.
void CPIXMILLDoc::InstallPicture(std::shared_ptr<const BmpImage> image) {
    m_pBitmap = std::move(image);
    m_nBitCount = m_pBitmap->BitCount();
    m_nPictureWidth = m_pBitmap->Width();
    m_bEnable1Dto2D = Enable1Dto2DFor(m_nBitCount);
    m_bEnableConvert = 1;
    m_bEnableFit = 1;
    m_bEnableEdit = 1;
}

// 0 shows the picture and 1 the mask: with show = 1, Show Bitmap is enabled (1) and Show Mask
// disabled (0).
void CPIXMILLDoc::SetDisplayState(int show) {
    m_nShow = show;
    // Each display command is enabled while the other image is shown.
    m_bEnableShowBitmap = show;
    m_bEnableShowMask = 1 - show;
}

void CPIXMILLDoc::OnShowBitmap() {
    SetDisplayState(0);
    UpdateAllViews();
}

void CPIXMILLDoc::OnShowMask() {
    SetDisplayState(1);
    UpdateAllViews();
}

// Busy is checked first, so its message wins over "no picture is loaded".
Status CPIXMILLDoc::CheckEditable(std::string_view edit, int enabled, bool hasTarget) const {
    // A running conversion holds the blocks it reads; an edit would replace them under it.
    if (IsBusy()) return EditError(edit, "a conversion is running");
    if (enabled == 0 || !hasTarget) return EditError(edit, "no picture is loaded");
    return Status::Ok();
}

// The bodies build their results before installing them, so a bad_alloc thrown while building
// leaves the document unchanged.
Status CPIXMILLDoc::GuardAllocation(std::string_view edit, const std::function<Status()>& body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return EditError(edit, "not enough memory; nothing was changed");
    }
}

// With `built` false, m_nImageSize is kept as it was.
void CPIXMILLDoc::InstallEditedPicture(std::shared_ptr<const BmpImage> image, bool built) {
    if (built) m_nImageSize = static_cast<int>(image->Size());
    m_nBitCount = image->BitCount();
    m_nPictureWidth = image->Width();
    m_bEnable1Dto2D = Enable1Dto2DFor(m_nBitCount);
    m_pBitmap = std::move(image);
}

Status CPIXMILLDoc::On1Dto2D(int charWidth, int charHeight) {
    // The enable flag passed is 1, so only a loaded picture is needed.
    if (Status editable = CheckEditable(kEdit1Dto2D, 1, m_pBitmap != nullptr); !editable) {
        return editable;
    }
    const Status status = GuardAllocation(kEdit1Dto2D, [&] {
        std::unique_ptr<BmpImage> remapped;
        const Status done = Remap1Dto2D(*m_pBitmap, charWidth, charHeight, remapped);
        if (!done) return EditError(kEdit1Dto2D, done.message);
        InstallEditedPicture(std::move(remapped), /*built=*/false);
        return done;
    });
    if (!status) return status;
    // The character size is recorded, and BMP export enabled, only after a successful remap.
    m_nCharWidth = charWidth;
    m_nCharHeight = charHeight;
    m_bEnableBmpExport = 1;
    UpdateAllViews();
    return status;
}

// Builds the new picture and the new mask before installing either, so if the mask fails the
// picture is not changed.
Status CPIXMILLDoc::ResizePictureAndMask(std::string_view edit, int enabled,
                                         EditFunction function) {
    if (Status editable = CheckEditable(edit, enabled, m_pBitmap || m_pMask); !editable) {
        return editable;
    }
    const auto build = [&](const std::shared_ptr<const BmpImage>& source, const char* what,
                           std::shared_ptr<const BmpImage>& result) {
        // A missing picture or mask is skipped with success.
        if (!source) return Status::Ok();
        std::unique_ptr<BmpImage> built;
        const Status done = function(*source, built);
        // Names the failed part, as in "height 1/2 of the mask: reason".
        if (!done) return EditError(std::string(edit) + " of the " + what, done.message);
        result = std::move(built);
        return done;
    };
    const Status status = GuardAllocation(edit, [&] {
        std::shared_ptr<const BmpImage> picture;
        std::shared_ptr<const BmpImage> mask;
        Status done = build(m_pBitmap, "picture", picture);
        if (done) done = build(m_pMask, "mask", mask);
        if (!done) return done;
        if (picture) InstallEditedPicture(std::move(picture), /*built=*/true);
        if (mask) m_pMask = std::move(mask);
        return done;
    });
    if (status) UpdateAllViews();
    return status;
}

Status CPIXMILLDoc::OnWidthDouble() {
    // The desktop program never disables width x2; it needs a picture or a mask to work on.
    return ResizePictureAndMask(kEditWidthDouble, 1, WidthDouble);
}

Status CPIXMILLDoc::OnHeightHalf() {
    return ResizePictureAndMask(kEditHeightHalf, m_bEnableEdit, HeightHalf);
}

Status CPIXMILLDoc::EditPicture(std::string_view edit, EditFunction function) {
    if (Status editable = CheckEditable(edit, m_bEnableEdit, m_pBitmap != nullptr); !editable) {
        return editable;
    }
    const Status status = GuardAllocation(edit, [&] {
        std::unique_ptr<BmpImage> edited;
        const Status done = function(*m_pBitmap, edited);
        if (!done) return EditError(edit, done.message);
        // A 24-bit picture the edit keeps in its layout only has its pixels rewritten; any
        // other is rebuilt.
        const bool rebuilt = m_pBitmap->BitCount() != 24 || edited->Size() != m_pBitmap->Size() ||
                             edited->BitCount() != 24;
        InstallEditedPicture(std::move(edited), rebuilt);
        return done;
    });
    if (status) UpdateAllViews();
    return status;
}

Status CPIXMILLDoc::OnColor8() {
    return EditPicture(kEditColor8, Color8);
}

Status CPIXMILLDoc::OnDither8() {
    return EditPicture(kEditDither8, Dither8);
}

Status CPIXMILLDoc::OnFit(int format, const FitSettings& settings) {
    // The format is looked up before the edit runs, and its short name goes into the edit's
    // messages ("fit to NAME").
    const FormatInfo* target = FindFormat(format);
    if (target == nullptr)
        return EditError(kEditFit, "there is no format " + std::to_string(format));
    const std::string edit = std::string(kEditFit) + " to " + std::string(target->shortName);
    return EditPicture(edit, [&](const BmpImage& source, std::unique_ptr<BmpImage>& fitted) {
        // The mask is passed as a raw pointer, null when there is none.
        return FitPicture(source, m_pMask.get(), *target->colorModel, settings, fitted);
    });
}

Status CPIXMILLDoc::OnMakeMask() {
    if (Status editable = CheckEditable(kEditMakeMask, m_bEnableEdit, m_pBitmap != nullptr);
        !editable) {
        return editable;
    }
    const Status status = GuardAllocation(kEditMakeMask, [&] {
        std::unique_ptr<BmpImage> built;
        const Status done = MakeMask(*m_pBitmap, built);
        if (!done) return EditError(kEditMakeMask, done.message);
        std::shared_ptr<const BmpImage> mask = std::move(built);
        // m_nImageSize follows the new mask's size.
        m_nImageSize = static_cast<int>(mask->Size());
        m_pMask = std::move(mask);
        return done;
    });
    if (status) UpdateAllViews();
    return status;
}

void CPIXMILLDoc::FinishLoad(const CFile& file) {
    (m_nShow == 0 ? m_pictureFile : m_maskFile) = IdentifyFile(file.m_strFullPath);
    m_strFilePath = file.m_strFullPath;
    SetTitle(file.GetFileName());
    UpdateAllViews();
}

// Picture first, then mask; empty when neither came from a file.
std::vector<FileIdentity> CPIXMILLDoc::InputFiles() const {
    std::vector<FileIdentity> inputs;
    if (m_pictureFile) inputs.push_back(*m_pictureFile);
    if (m_maskFile) inputs.push_back(*m_maskFile);
    return inputs;
}

Status CPIXMILLDoc::SaveAsPng(const std::string& path, bool mask, const ProgressCallback& progress,
                              PngLevel level) const {
    const BmpImage* image = mask ? m_pMask.get() : m_pBitmap.get();
    if (image == nullptr) {
        return Status::Error(mask ? "there is no mask to save" : "no picture is loaded");
    }
    std::vector<uint8_t> png;
    std::string error;
    // The final false is passed to EncodeBlockAsPng; the written file is told the input files.
    if (!EncodeBlockAsPng(*image, png, error, progress, false, level))
        return Status::Error(path + ": " + error);
    return WriteWholeFile(path, png, InputFiles());
}

std::string CPIXMILLDoc::GetProposedPngPath() const {
    // Cut to fit the buffer; ".png" is added only if it appears nowhere in the path, so
    // "a.png.bmp" stays as it is.
    std::string path = m_strFilePath.substr(0, kMaxPathBuffer - 1);
    if (path.find(".png") == std::string::npos) path += ".png";
    return path;
}

// The pictures go in as shared pointers, so the worker keeps its blocks alive even if the document
// replaces them.
CConversionRequest CPIXMILLDoc::MakeRequest(const FormatInfo& format, int kind) const {
    CConversionRequest request;
    request.format = &format;
    request.kindIndex = kind;
    request.outPath = m_szOutPath;
    request.name = m_szName;
    request.pictureName = m_strTitle.empty() ? std::string("the picture") : m_strTitle;
    request.width = m_nWidth;
    request.height = m_nHeight;
    request.colors = m_nColors;
    request.picture = m_pBitmap;
    request.mask = m_pMask;
    request.pictureRows = m_pPictureRows;
    request.inputs = InputFiles();
    request.tiles = m_tileOptions;
    return request;
}

Status CPIXMILLDoc::StartConversion(const char* outPath, int format, int kind,
                                    const char* dataName) {
    if (IsBusy()) return Status::Error("a conversion is already running");
    if (!m_pBitmap) return Status::Error("no picture is loaded");
    const FormatInfo* info = FindFormat(format);
    if (info == nullptr) return Status::Error("unknown format " + std::to_string(format));
    const size_t pathLength = outPath == nullptr ? 0 : std::strlen(outPath);
    if (pathLength == 0) return Status::Error("no output path given");
    // The path must fit with its terminator in the fixed buffer.
    if (pathLength >= kMaxPathBuffer) {
        return Status::Error("output path too long (" + std::to_string(pathLength) +
                             " bytes; at most " + std::to_string(kMaxPathBuffer - 1) + ")");
    }

    // Reaps a worker that has already finished, before the fields it used are overwritten.
    JoinWorker();
    std::memset(m_szOutPath, 0, sizeof m_szOutPath);
    std::memcpy(m_szOutPath, outPath, pathLength);
    m_nFileKind = kind;
    m_nWidth = m_pBitmap->Width();
    m_nHeight = m_pBitmap->Height();
    // 8 bits give 256 and 24 bits 16777216; at 32 bits the % 32 makes the shift 0, giving 1.
    m_nColors = static_cast<int>(1u << (m_pBitmap->BitCount() % 32));
    const std::string name = dataName ? CleanDataName(dataName) : MakeDataName(m_strTitle);
    std::memset(m_szName, 0, sizeof m_szName);
    // The name is cut to the buffer size minus its terminator, and the memset leaves it
    // terminated.
    std::memcpy(m_szName, name.data(), std::min(name.size(), sizeof m_szName - 1));
    m_conversionResult = {};
    m_progress.done.store(0);
    m_progress.total.store(0);

    // A cancel left from before never stops this run.
    m_bCancel.store(0);
    // m_end is cleared before busy is set, and set again when the run ends.
    m_end.Clear();
    m_bBusy.store(1);
    try {
        // The request is built on this thread before the worker starts and is captured by value.
        m_worker = m_launchThread([this, request = MakeRequest(*info, kind)] {
            EndConversion(RunConversionJob(request, m_bCancel, m_progress));
        });
    } catch (const std::exception& error) {
        m_bBusy.store(0);
        m_end.Set();
        m_conversionResult = {ConversionOutcome::Failed,
                              std::string("cannot start the conversion: ") + error.what()};
        return Status::Error(m_conversionResult.message);
    }
    return Status::Ok();
}

void CPIXMILLDoc::SetUnitCallback(std::function<void(uint64_t done, uint64_t total)> callback) {
    // Changed only while idle, because the worker uses m_progress.
    if (!IsBusy()) m_progress.onUnit = std::move(callback);
}

// Runs on the worker: the result is stored before m_bBusy is cleared and m_end set.
void CPIXMILLDoc::EndConversion(ConversionResult result) {
    m_conversionResult = std::move(result);
    m_bCancel.store(0);
    m_bBusy.store(0);
    m_end.Set();
}

void CPIXMILLDoc::WaitForConversion() {
    JoinWorker();
}

// Sets cancel, yields until EndConversion clears busy, then joins the thread.
void CPIXMILLDoc::StopConversion() {
    if (IsBusy()) {
        m_bCancel.store(1);
        while (IsBusy()) {
            std::this_thread::yield();
        }
    }
    JoinWorker();
}

void CPIXMILLDoc::JoinWorker() {
    if (m_worker.joinable()) m_worker.join();
    // A cancel left over never carries into the next run.
    m_bCancel.store(0);
}

void CPIXMILLDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    // With no observer, only the stored title changes.
    if (m_pObserver != nullptr) m_pObserver->OnTitleChanged(title);
}

void CPIXMILLDoc::UpdateAllViews() {
    if (m_pObserver != nullptr) m_pObserver->OnUpdateAllViews();
}

}  // namespace pixmill
