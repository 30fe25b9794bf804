#include "decode/DecodeJob.h"

#include <new>

#include "base/Names.h"
#include "decode/PalettePng.h"
#include "picture/FileData.h"
#include "picture/FileType.h"
#include "picture/PngConvert.h"

namespace pixmill {

CDecodeJob::CDecodeJob(const CDecodeRequest& request) : m_request(request) {}

FileKind CDecodeJob::Kind() const {
    return KindAt(Format(), m_request.kindIndex);
}

Status CDecodeJob::ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    CFile file;
    if (Status status = CFile::Read(path, file); !status) return status;
    if (file.m_data.size() > kMaxDecodeInputSize) return Status::Error(path + ": file too large");
    if (std::optional<FileIdentity> identity = IdentifyFile(path)) {
        m_filesRead.push_back(*identity);
    }
    bytes = std::move(file.m_data);
    return Status::Ok();
}

Status CDecodeJob::ReadMain() {
    return ReadWhole(InPath(), m_main);
}

Status CDecodeJob::ReadSideFile(std::string_view extension, std::vector<uint8_t>& bytes) {
    return ReadFile(SidePath(InPath(), extension), bytes);
}

Status CDecodeJob::ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
    return ReadWhole(path, bytes);
}

Status CDecodeJob::ResolveWidth(std::optional<int> stated, int& width) const {
    if (stated && m_request.width && *stated != *m_request.width) {
        return Error("the data states a width of " + std::to_string(*stated) +
                     " pixels, but --width is " + std::to_string(*m_request.width));
    }
    const std::optional<int> chosen = stated ? stated : m_request.width;
    if (!chosen) {
        return Error("the data does not state the picture's width; give it with --width");
    }
    if (Status size = CheckDimensions(*chosen, 1); !size) return Error(size.message);
    width = *chosen;
    return Status::Ok();
}

Status CDecodeJob::Error(const std::string& message) const {
    return Status::Error(InPath() + ": " + message);
}

Status RunDecode(const CDecodeRequest& request, CDecodedPicture& decoded) {
    const FormatInfo& format = *request.format;
    CDecodeJob job(request);
    Status status = WritesMainFile(format, job.Kind()) ? job.ReadMain() : Status::Ok();
    try {
        if (status) status = format.description->Decode(job);
    } catch (const std::bad_alloc&) {
        status = job.Error("out of memory while decoding");
    } catch (const std::exception& error) {
        status = job.Error(std::string("decoding failed: ") + error.what());
    }
    if (!status) return status;
    decoded.picture = job.TakePicture();
    decoded.mask = job.TakeMask();
    decoded.filesRead = job.FilesRead();
    if (!decoded.picture) return job.Error("the decoder gave no picture");
    return Status::Ok();
}

Status WriteDecodedPicture(const BmpImage& image, const std::string& path,
                           std::vector<FileIdentity> inputs) {
    if (PictureTypeByName(path) != PictureFileType::Png) {
        return WriteWholeFile(path, {image.Data(), image.Size()}, std::move(inputs));
    }
    std::vector<uint8_t> png;
    std::string error;
    const bool encoded = image.BitCount() <= 8
                             ? EncodePalettePng(image, png, error)
                             : EncodeBlockAsPng(image, png, error, {}, image.BitCount() == 32);
    if (!encoded) {
        return Status::Error(path + ": " + error);
    }
    return WriteWholeFile(path, png, std::move(inputs));
}

}  // namespace pixmill
