// The frame every converter runs in on the worker thread. The worker builds a job from an
// immutable request (format, kind, paths, data name and snapshots of the picture and the
// mask), runs the format's converter on it, and ends it: the job gives the converter the
// picture, the geometry and its output files, answers "go on?" after each unit of work,
// and at the end puts complete files in place or drops them, and records the outcome.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/FormatTable.h"
#include "base/OutputFiles.h"
#include "base/RawFile.h"
#include "picture/BmpImage.h"
#include "picture/DibAccess.h"
#include "picture/PixelRows.h"
#include "picture/RowsReady.h"

namespace pixmill {

enum class ConversionOutcome { None, Succeeded, Cancelled, Failed };

struct ConversionResult {
    ConversionResult() = default;
    ConversionResult(ConversionOutcome outcome_, std::string message_, TileSummary tiles_ = {})
        : outcome(outcome_), message(std::move(message_)), tiles(std::move(tiles_)) {}

    ConversionOutcome outcome = ConversionOutcome::None;
    std::string message;  // "cannot write out.c: No space left on device" when failed
    TileSummary tiles;    // what a character format found; empty for the others
};

// Everything a conversion reads, fixed when it starts. The picture and the mask are shared
// snapshots: whatever the document does meanwhile (load, edit, close), these stay.
struct CConversionRequest {
    const FormatInfo* format = nullptr;
    int kindIndex = 0;        // position in the format's kind list, as the dialog gives it
    std::string outPath;      // main output
    std::string name;         // data name, as written into comment lines
    std::string pictureName;  // the picture's file name, for messages
    int width = 0;
    int height = 0;
    int colors = 0;
    std::shared_ptr<const BmpImage> picture;
    std::shared_ptr<const BmpImage> mask;  // null when there is none
    // The picture's rows as its loader publishes them, when the conversion starts while the
    // picture is still being loaded; null when the whole picture is there. The mask is
    // always whole.
    std::shared_ptr<const CRowsReady> pictureRows;
    std::vector<FileIdentity> inputs;  // files the outputs must never replace
    TileOptions tiles;                 // repeats and the map, for the character formats
};

// How far a run has got, in units of work (rows of characters or of pixels). Written by
// the worker, read by anyone.
struct CConversionProgress {
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
    // Called on the worker after each unit, when set before the worker starts.
    std::function<void(uint64_t done, uint64_t total)> onUnit;
};

class CConversionJob {
  public:
    CConversionJob(const CConversionRequest& request, const std::atomic<int>& cancel,
                   CConversionProgress& progress);
    CConversionJob(const CConversionJob&) = delete;
    CConversionJob& operator=(const CConversionJob&) = delete;

    // The picture's header and colour table, which are there from the start.
    const CDibAccess& Picture() const { return m_picture; }
    // The picture's pixels: the one way a converter reads them, since a row may still be
    // on its way from the loader.
    CPixelRows PictureRows() const {
        return CPixelRows(*m_request.picture, m_request.pictureRows.get());
    }
    // Null when there is no mask.
    const CDibAccess* Mask() const { return m_request.mask ? &m_mask : nullptr; }
    const BmpImage* MaskImage() const { return m_request.mask.get(); }

    int Width() const { return m_request.width; }
    int Height() const { return m_request.height; }
    int Colors() const { return m_request.colors; }
    const FormatInfo& Format() const { return *m_request.format; }
    // The kind chosen; an index outside the format's kind list means its first kind (BIN
    // for the formats that have one), as the dialog's "no selection" does.
    FileKind Kind() const;
    const std::string& OutPath() const { return m_request.outPath; }
    const TileOptions& Tiles() const { return m_request.tiles; }
    // The picture's file name, as messages about it name it.
    const std::string& PictureName() const { return m_request.pictureName; }
    // What the character walk found, handed back with the result.
    void SetTileSummary(TileSummary summary) { m_tileSummary = std::move(summary); }
    // The output as messages name it ("standard output" for "-").
    std::string OutName() const { return OutputName(m_request.outPath); }
    // The data name as it stands in the header lines of assembler and BASIC text.
    const std::string& Name() const { return m_request.name; }
    // The data name in a C "//" comment: it can never continue onto the next line.
    std::string CommentName() const;
    // The data name as a C identifier that clashes with no keyword and with none of the
    // names the file declares itself (`declared`).
    std::string Identifier(std::span<const std::string_view> declared = {}) const;

    // Ends the run as failed with `message`. A refusal made before anything is written
    // leaves no file at all.
    void Fail(const std::string& message);
    bool Failed() const { return m_outputs.AnyFailed(); }
    // Refuses pictures smaller than one cell of the format: they would give no data at all.
    // True when the picture holds at least one cell.
    bool RequireWholeCell(int cellWidth, int cellHeight, std::string_view cellName);
    // Refuses pictures without a colour table (24 and 32 bits) for formats that write the
    // picture's colour indexes and palette: the palette would be empty, which no C compiler
    // accepts as an array, and the indexes meaningless. True when the picture has one.
    bool RequireColorTable();

    // Writes a side file next to the output: the output path without its extension plus
    // `extension`. `keepOnCancel` says whether a cancelled run still leaves it in place.
    void WriteSideFile(std::string_view extension, std::span<const uint8_t> bytes,
                       bool keepOnCancel);
    // Opens the main output. After a failure the returned file ignores writes. A stream
    // (standard output, a device or FIFO) opens only once a picture still being loaded has
    // loaded.
    CRawFile& CreateMain();
    // Opens an output at a path the format derives from the output path itself (plane
    // files that stand in for the main output). Refused, as side files are, when the
    // output is a stream or the path is the output's own, and when the output path names
    // an input of the run.
    CRawFile& CreateDerivedOutput(const std::string& path, bool keepOnCancel);

    // Progress: the number of units the walk will make, then Continue after each one.
    void SetTotalUnits(uint64_t total);
    // Counts one unit done, gives the processor away now and then, and tells whether to go
    // on: false once a cancel was asked for, an output failed or the picture's load failed.
    bool Continue();

    // Puts the files in place or drops them, and says how the run ended. Before it keeps
    // any output it waits for a picture still being loaded: when that load fails, the run
    // fails and leaves no output.
    ConversionResult Finish();

  private:
    // Waits for a picture still being loaded; false, with the run failed, when its load
    // failed. True at once for a picture that was whole from the start.
    bool PictureLoaded();
    bool SideFileAllowed(const std::string& sidePath, std::string_view what);

    const CConversionRequest& m_request;
    const std::atomic<int>& m_cancel;
    CConversionProgress& m_progress;
    CDibAccess m_picture;
    CDibAccess m_mask;
    OutputPlace m_mainPlace;
    COutputFiles m_outputs;
    CRawFile m_ignored;  // handed out by CreateMain after a failure
    TileSummary m_tileSummary;
    std::chrono::steady_clock::time_point m_lastYield = std::chrono::steady_clock::now();
};

// Runs the request's converter in a job and ends it. Whatever the converter throws
// (std::bad_alloc included) ends the run as failed; nothing escapes.
ConversionResult RunConversionJob(const CConversionRequest& request, const std::atomic<int>& cancel,
                                  CConversionProgress& progress);

}  // namespace pixmill
