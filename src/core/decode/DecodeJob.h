// Reading converted data back into a picture: the frame every decoder runs in. A decoder
// gets the main file the converter wrote (read whole), reads its side files by the same
// naming rules, and hands over the picture the data describes (and the mask, for formats
// that store transparency). Every file is untrusted input: a decoder checks each length
// and count before it uses it, and says what is wrong with the file and where.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/FormatTable.h"
#include "base/OutputFiles.h"
#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

struct CDecodeRequest {
    CDecodeRequest() = default;
    CDecodeRequest(const FormatInfo* format_, int kindIndex_, std::string inPath_,
                   std::optional<int> width_ = std::nullopt, TileOptions tiles_ = {})
        : format(format_),
          kindIndex(kindIndex_),
          inPath(std::move(inPath_)),
          width(width_),
          tiles(std::move(tiles_)) {}

    const FormatInfo* format = nullptr;
    int kindIndex = 0;         // as for convert; an index outside the list means the first kind
    std::string inPath;        // the main file convert wrote (the output path it was given)
    std::optional<int> width;  // --width: the picture's width in pixels, where data lacks it
    // The map that places the characters of a character format (its path and the base its
    // numbers start at); no map when the path is empty.
    TileOptions tiles;
};

// Files larger than this are refused before they are read.
inline constexpr uint64_t kMaxDecodeInputSize = uint64_t{256} << 20;

class CDecodeJob {
  public:
    explicit CDecodeJob(const CDecodeRequest& request);

    const FormatInfo& Format() const { return *m_request.format; }
    FileKind Kind() const;
    const std::string& InPath() const { return m_request.inPath; }
    // The map to read and the base its numbers start at; no map when its path is empty.
    const TileOptions& Tiles() const { return m_request.tiles; }
    // The main file's bytes (its text for the text kinds).
    const std::vector<uint8_t>& Main() const { return m_main; }
    std::string_view MainText() const {
        return {reinterpret_cast<const char*>(m_main.data()), m_main.size()};
    }

    // Reads the main file; RunDecode does it before the decoder runs.
    Status ReadMain();
    // Reads a side file: the main path without its extension plus `extension`, as
    // convert names it. A missing side file is an error naming it.
    Status ReadSideFile(std::string_view extension, std::vector<uint8_t>& bytes);
    // Reads any other file the format derives from the main path (plane files).
    Status ReadFile(const std::string& path, std::vector<uint8_t>& bytes);

    // The picture's width: `stated` by the data when it states one (checked against
    // --width when both are there), --width otherwise; an error when neither is.
    Status ResolveWidth(std::optional<int> stated, int& width) const;
    // An error about the main file: "IN: message".
    Status Error(const std::string& message) const;

    // The result. Indexed formats give a picture with a colour table; direct-colour
    // formats a 24-bit one, or 32-bit with alpha where the format stores transparency.
    void SetPicture(std::unique_ptr<BmpImage> picture) { m_picture = std::move(picture); }
    void SetMask(std::unique_ptr<BmpImage> mask) { m_mask = std::move(mask); }
    std::unique_ptr<BmpImage> TakePicture() { return std::move(m_picture); }
    std::unique_ptr<BmpImage> TakeMask() { return std::move(m_mask); }

    // The files read, so that no output of the decode may replace one of them.
    const std::vector<FileIdentity>& FilesRead() const { return m_filesRead; }

  private:
    Status ReadWhole(const std::string& path, std::vector<uint8_t>& bytes);

    const CDecodeRequest& m_request;
    std::vector<uint8_t> m_main;
    std::unique_ptr<BmpImage> m_picture;
    std::unique_ptr<BmpImage> m_mask;
    std::vector<FileIdentity> m_filesRead;
};

struct CDecodedPicture {
    std::unique_ptr<BmpImage> picture;
    std::unique_ptr<BmpImage> mask;  // null unless the format stores transparency
    std::vector<FileIdentity> filesRead;
};

// Reads the main file and runs the format's decoder. Whatever it throws ends the decode
// as failed; a decoder that succeeds without a picture is an error too.
Status RunDecode(const CDecodeRequest& request, CDecodedPicture& decoded);

// What a decoded picture's file at `path` holds: its BMP bytes as they are, or, for a name
// ending in .png, a PNG made in `png` as WriteDecodedPicture describes; `bytes` views them.
Status DecodedFileBytes(const BmpImage& image, const std::string& path, std::vector<uint8_t>& png,
                        std::span<const uint8_t>& bytes);

// Writes a decoded picture (or mask) as BMP, or as PNG when `path` ends in ".png": a
// palette PNG for pictures with a colour table (the indexes kept), else RGBA (with the
// alpha of 32-bit pictures kept). None of `inputs` is ever replaced.
Status WriteDecodedPicture(const BmpImage& image, const std::string& path,
                           std::vector<FileIdentity> inputs);

// Writes the picture to `picturePath` and, when `maskPath` is given and there is a mask,
// the mask to `maskPath`, as one run: both files or neither. Two paths that end in the same
// file are refused before anything is written; none of the files read is ever replaced.
// `stop`, when given, is asked once everything is written and before anything is put in
// place; true cancels the run, which then leaves every older file as it was and returns Ok.
Status WriteDecodedPictures(const CDecodedPicture& decoded, const std::string& picturePath,
                            const std::string& maskPath, const std::function<bool()>& stop = {});

}  // namespace pixmill
