/*
 * Runs a format's decoder on the files a conversion wrote, then writes the result back out as
 * pictures. RunDecode builds a CDecodeJob and reads the main file first when the format has one.
 * It then calls the decoder, which reads any side files through the same job. Every file read is
 * size-checked and, when its identity is known, recorded. Exceptions from the decoder become
 * errors naming the input. The writers turn the picture, and optionally the mask, into BMP or PNG
 * bytes and commit them together through COutputFiles.
 */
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
    // The limit is tested on the bytes read. A file over it is neither recorded nor handed back.
    if (file.m_data.size() > kMaxDecodeInputSize) return Status::Error(path + ": file too large");
    // A file whose identity cannot be found is still returned but does not appear in FilesRead.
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
    // Two different widths is an error, while equal ones pass. For example, data stating 320 with
    // --width 320 gives 320, but with --width 256 it fails.
    if (stated && m_request.width && *stated != *m_request.width) {
        return Error("the data states a width of " + std::to_string(*stated) +
                     " pixels, but --width is " + std::to_string(*m_request.width));
    }
    // The stated width wins over --width. The height of 1 below lets CheckDimensions test the
    // width alone.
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
    // Formats without a main file skip the read, so Main() stays empty for their decoders.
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
    // The check comes after the moves, so a decoder that set only a mask still fails.
    if (!decoded.picture) return job.Error("the decoder gave no picture");
    return Status::Ok();
}

Status DecodedFileBytes(const BmpImage& image, const std::string& path, std::vector<uint8_t>& png,
                        std::span<const uint8_t>& bytes) {
    if (PictureTypeByName(path) != PictureFileType::Png) {
        bytes = {image.Data(), image.Size()};
        return Status::Ok();
    }
    std::string error;
    // Pictures of 8 bits or fewer become palette PNGs that keep their indexes. Deeper ones become
    // RGBA, keeping alpha only for 32-bit pictures.
    const bool encoded = image.BitCount() <= 8
                             ? EncodePalettePng(image, png, error)
                             : EncodeBlockAsPng(image, png, error, {}, image.BitCount() == 32);
    if (!encoded) return Status::Error(OutputName(path) + ": " + error);
    bytes = png;
    return Status::Ok();
}

Status WriteDecodedPicture(const BmpImage& image, const std::string& path,
                           std::vector<FileIdentity> inputs) {
    std::vector<uint8_t> png;
    std::span<const uint8_t> bytes;
    if (Status status = DecodedFileBytes(image, path, png, bytes); !status) return status;
    return WriteWholeFile(path, bytes, std::move(inputs));
}

Status WriteDecodedPictures(const CDecodedPicture& decoded, const std::string& picturePath,
                            const std::string& maskPath, const std::function<bool()>& stop) {
    const bool withMask = decoded.mask && !maskPath.empty();
    // Checked before any encoding, so a clash writes nothing.
    if (withMask && SameOutput(picturePath, maskPath)) {
        return Status::Error("cannot write the mask to " + OutputName(maskPath) +
                             ": the picture is written there; choose another name for the mask");
    }
    // The buffers must live until the writes, because `bytes` may view them.
    std::vector<uint8_t> png[2];
    std::span<const uint8_t> bytes[2];
    if (Status status = DecodedFileBytes(*decoded.picture, picturePath, png[0], bytes[0]);
        !status) {
        return status;
    }
    if (withMask) {
        if (Status status = DecodedFileBytes(*decoded.mask, maskPath, png[1], bytes[1]); !status) {
            return status;
        }
    }
    COutputFiles outputs(decoded.filesRead);
    outputs.Open(picturePath).Write(bytes[0].data(), bytes[0].size());
    if (withMask) outputs.Open(maskPath).Write(bytes[1].data(), bytes[1].size());
    // The argument is true only when every write succeeded and stop asks to cancel. A failed write
    // never consults stop.
    return outputs.Finish(!outputs.AnyFailed() && stop && stop());
}

}  // namespace pixmill
