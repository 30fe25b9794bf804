#include "doc/PIXMILLDoc.h"

#include <algorithm>
#include <cstring>
#include <system_error>
#include <vector>

#include "convert/FormatTable.h"
#include "convert/OutputFiles.h"
#include "doc/BmpReader.h"
#include "doc/DibAccess.h"
#include "doc/FileType.h"
#include "doc/PngBuffer.h"
#include "doc/PngConvert.h"

namespace pixmill {

namespace {

std::thread LaunchStdThread(std::function<void()> work) {
    return std::thread(std::move(work));
}

// The mask is a 24-bit grey picture: each pixel's grey level is the blue component of the
// loaded file's colour there.
std::unique_ptr<BmpImage> BuildGreyMask(const BmpImage& source) {
    CDibAccess dib;
    dib.Attach(&source);
    auto mask = BmpImage::CreateStandard24(dib.Width(), dib.Height());
    for (int y = 0; y < dib.Height(); ++y) {
        uint8_t* row = mask->Row(y);
        for (int x = 0; x < dib.Width(); ++x) {
            const uint8_t grey = static_cast<uint8_t>(dib.GetPixel(x, y, false) & 0xFF);
            std::memset(row + 3 * static_cast<size_t>(x), grey, 3);
        }
    }
    return mask;
}

}  // namespace

CPIXMILLDoc::CPIXMILLDoc() : m_launchThread(LaunchStdThread) {}

CPIXMILLDoc::~CPIXMILLDoc() {
    StopConversion();
}

Status CPIXMILLDoc::OnOpenDocument(const std::string& path) {
    CFile file;
    // The first bytes tell a file that is no picture, or not the kind its name says,
    // before a large file is read whole.
    const auto checkHead = [&path](std::span<const uint8_t> head) {
        return CheckPictureType(path, head);
    };
    if (Status status = CFile::Read(path, file, checkHead); !status) return status;
    StopConversion();
    return Serialize(file);
}

void CPIXMILLDoc::DeleteContents() {
    StopConversion();
    if (m_nShow == 0) {
        m_pBitmap.reset();
        m_pictureFile.reset();
    } else {
        m_pMask.reset();
        m_maskFile.reset();
    }
}

Status CPIXMILLDoc::Serialize(const CFile& file) {
    if (Status type = CheckPictureType(file.GetFileName(), file.m_data); !type) {
        return Status::Error(file.m_strGivenPath + ": " + type.message);
    }
    const bool png = PictureTypeByName(file.GetFileName()) == PictureFileType::Png;
    return png ? LoadPng(file) : LoadBmp(file);
}

Status CPIXMILLDoc::RefuseWhileBusy(const std::string& what) const {
    if (!IsBusy()) return Status::Ok();
    return Status::Error(what + ": cannot load while a conversion is running");
}

Status CPIXMILLDoc::LoadBmp(const CFile& file) {
    if (Status busy = RefuseWhileBusy(file.m_strGivenPath); !busy) return busy;
    std::unique_ptr<BmpImage> image;
    if (Status status = ReadBmpImage(file.m_data, image); !status) {
        return Status::Error(file.m_strGivenPath + ": " + status.message);
    }
    m_nImageSize = static_cast<int>(file.m_data.size());
    if (m_nShow == 0) {
        InstallPicture(std::move(image));
        m_bEnable1Dto2D = (m_nBitCount == 4 || m_nBitCount == 8) ? 1 : 0;
    } else {
        m_pMask = BuildGreyMask(*image);
    }
    FinishLoad(file);
    return Status::Ok();
}

Status CPIXMILLDoc::LoadPng(const CFile& file) {
    if (Status busy = RefuseWhileBusy(file.m_strGivenPath); !busy) return busy;
    CPngBuffer png;
    if (!png.Decode(file.m_data.data(), file.m_data.size())) {
        return Status::Error(file.m_strGivenPath + ": " + png.GetError());
    }
    const bool picture = m_nShow == 0;
    std::unique_ptr<BmpImage> image = BuildBlockFromPng(png, picture);
    if (!image) return Status::Error(file.m_strGivenPath + ": out of memory");
    m_nImageSize = static_cast<int>(image->Size());
    if (picture) {
        InstallPicture(std::move(image));
        m_bEnable1Dto2D = 0;
    } else {
        m_pMask = std::move(image);
    }
    FinishLoad(file);
    return Status::Ok();
}

Status CPIXMILLDoc::SetPicture(std::unique_ptr<BmpImage> image, const std::string& title) {
    if (Status busy = RefuseWhileBusy(title); !busy) return busy;
    if (!image) return Status::Error(title + ": no picture");
    m_nImageSize = static_cast<int>(image->Size());
    InstallPicture(std::move(image));
    m_bEnable1Dto2D = (m_nBitCount == 4 || m_nBitCount == 8) ? 1 : 0;
    m_pictureFile.reset();
    m_strFilePath = title;
    SetTitle(title);
    UpdateAllViews();
    return Status::Ok();
}

void CPIXMILLDoc::InstallPicture(std::unique_ptr<BmpImage> image) {
    m_pBitmap = std::move(image);
    m_nBitCount = m_pBitmap->BitCount();
    m_nPictureWidth = m_pBitmap->Width();
    m_bEnableConvert = 1;
    m_bEnableFit = 1;
    m_bEnableEdit = 1;
}

void CPIXMILLDoc::FinishLoad(const CFile& file) {
    (m_nShow == 0 ? m_pictureFile : m_maskFile) = IdentifyFile(file.m_strFullPath);
    m_strFilePath = file.m_strFullPath;
    SetTitle(file.GetFileName());
    UpdateAllViews();
}

std::vector<FileIdentity> CPIXMILLDoc::InputFiles() const {
    std::vector<FileIdentity> inputs;
    if (m_pictureFile) inputs.push_back(*m_pictureFile);
    if (m_maskFile) inputs.push_back(*m_maskFile);
    return inputs;
}

Status CPIXMILLDoc::SaveAsPng(const std::string& path, bool mask,
                              const ProgressCallback& progress) const {
    const BmpImage* image = mask ? m_pMask.get() : m_pBitmap.get();
    if (image == nullptr) {
        return Status::Error(mask ? "there is no mask to save" : "no picture is loaded");
    }
    std::vector<uint8_t> png;
    std::string error;
    if (!EncodeBlockAsPng(*image, png, error, progress)) return Status::Error(path + ": " + error);
    return WriteWholeFile(path, png, InputFiles());
}

std::string CPIXMILLDoc::GetProposedPngPath() const {
    std::string path = m_strFilePath.substr(0, kMaxPathBuffer - 1);
    if (path.find(".png") == std::string::npos) path += ".png";
    return path;
}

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
    request.inputs = InputFiles();
    return request;
}

Status CPIXMILLDoc::StartConversion(const char* outPath, int format, int kind,
                                    const char* dataName) {
    if (IsBusy()) return Status::Error("a conversion is already running");
    if (!m_pBitmap) return Status::Error("no picture is loaded");
    const FormatInfo* info = FindFormat(format);
    if (info == nullptr) return Status::Error("unknown format " + std::to_string(format));
    if (info->convert == nullptr) {
        return Status::Error("format " + std::string(info->shortName) + " (" +
                             std::string(info->listText) + ") is not available in this version");
    }
    const size_t pathLength = outPath == nullptr ? 0 : std::strlen(outPath);
    if (pathLength == 0) return Status::Error("no output path given");
    if (pathLength >= kMaxPathBuffer) {
        return Status::Error("output path too long (" + std::to_string(pathLength) +
                             " bytes; at most " + std::to_string(kMaxPathBuffer - 1) + ")");
    }

    JoinWorker();
    std::memset(m_szOutPath, 0, sizeof m_szOutPath);
    std::memcpy(m_szOutPath, outPath, pathLength);
    m_nFileKind = kind;
    m_nWidth = m_pBitmap->Width();
    m_nHeight = m_pBitmap->Height();
    m_nColors = static_cast<int>(1u << (m_pBitmap->BitCount() % 32));
    const std::string name = dataName ? CleanDataName(dataName) : MakeDataName(m_strTitle);
    std::memset(m_szName, 0, sizeof m_szName);
    std::memcpy(m_szName, name.data(), std::min(name.size(), sizeof m_szName - 1));
    m_conversionResult = {};
    m_progress.done.store(0);
    m_progress.total.store(0);

    m_bBusy.store(1);
    try {
        m_pThread = m_launchThread([this, request = MakeRequest(*info, kind)] {
            EndConversion(RunConversionJob(request, m_bCancel, m_progress));
        });
    } catch (const std::exception& error) {
        m_bBusy.store(0);
        m_conversionResult = {ConversionOutcome::Failed,
                              std::string("cannot start the conversion: ") + error.what()};
        return Status::Error(m_conversionResult.message);
    }
    return Status::Ok();
}

void CPIXMILLDoc::SetUnitCallback(std::function<void(uint64_t done, uint64_t total)> callback) {
    if (!IsBusy()) m_progress.onUnit = std::move(callback);
}

void CPIXMILLDoc::EndConversion(ConversionResult result) {
    m_conversionResult = std::move(result);
    m_bCancel.store(0);
    m_bBusy.store(0);
}

void CPIXMILLDoc::WaitForConversion() {
    JoinWorker();
}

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
    if (m_pThread.joinable()) m_pThread.join();
}

void CPIXMILLDoc::SetTitle(const std::string& title) {
    m_strTitle = title;
    if (m_pObserver != nullptr) m_pObserver->OnTitleChanged(title);
}

void CPIXMILLDoc::UpdateAllViews() {
    if (m_pObserver != nullptr) m_pObserver->OnUpdateAllViews();
}

}  // namespace pixmill
