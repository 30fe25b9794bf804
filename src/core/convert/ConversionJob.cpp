#include "convert/ConversionJob.h"

#include <algorithm>
#include <new>
#include <thread>

#include "base/Names.h"

namespace pixmill {

namespace {

std::string DescribePlace(OutputPlace place) {
    return place == OutputPlace::StandardOutput ? "standard output" : "a device or FIFO";
}

bool IsOneOf(const std::optional<FileIdentity>& file, const std::vector<FileIdentity>& files) {
    return file && std::find(files.begin(), files.end(), *file) != files.end();
}

}  // namespace

CConversionJob::CConversionJob(const CConversionRequest& request, const std::atomic<int>& cancel,
                               CConversionProgress& progress)
    : m_request(request),
      m_cancel(cancel),
      m_progress(progress),
      m_mainPlace(ClassifyOutput(request.outPath)),
      m_outputs(request.inputs) {
    m_picture.Attach(request.picture.get());
    m_mask.Attach(request.mask.get());
    m_progress.done.store(0);
    m_progress.total.store(0);
    // A folder can never become the output; say so before any side file is written.
    if (m_mainPlace == OutputPlace::Folder) {
        Fail("cannot create " + request.outPath + ": Is a directory");
    }
}

FileKind CConversionJob::Kind() const {
    return KindAt(Format(), m_request.kindIndex);
}

std::string CConversionJob::CommentName() const {
    return CCommentText(Name());
}

std::string CConversionJob::Identifier(std::span<const std::string_view> declared) const {
    return CIdentifier(Name(), declared);
}

void CConversionJob::Fail(const std::string& message) {
    m_outputs.Fail(message);
}

bool CConversionJob::RequireWholeCell(int cellWidth, int cellHeight, std::string_view cellName) {
    if (Width() >= cellWidth && Height() >= cellHeight) return true;
    Fail(m_request.pictureName + ": the picture is " + std::to_string(Width()) + " x " +
         std::to_string(Height()) + " dots, smaller than one " + std::to_string(cellWidth) + " x " +
         std::to_string(cellHeight) + " " + std::string(cellName) + "; " +
         std::string(Format().listText) + " would hold no data");
    return false;
}

bool CConversionJob::RequireColorTable() {
    if (m_picture.GetColorCount() > 0) return true;
    Fail(m_request.pictureName + ": the picture has " + std::to_string(m_picture.BitCount()) +
         " bits per pixel and no colour table; " + std::string(Format().listText) +
         " writes colour indexes and a palette, so it needs a picture of 1, 4 or 8 bits");
    return false;
}

// Side files land next to the main output, so the main output must be a file in a folder,
// and a side file must not be the main output itself.
// `what` names the file in messages: "a .dat side file".
bool CConversionJob::SideFileAllowed(const std::string& sidePath, std::string_view what) {
    if (m_mainPlace == OutputPlace::StandardOutput || m_mainPlace == OutputPlace::Stream) {
        Fail("cannot write " + OutName() + ": " + std::string(Format().listText) + " " +
             std::string(KindText(Kind())) + " writes " + std::string(what) +
             " next to its output, so the output must be a file, not " +
             DescribePlace(m_mainPlace));
        return false;
    }
    if (SameOutput(sidePath, OutPath())) {
        Fail("cannot create " + sidePath + ": the output is also the path of " + std::string(what) +
             "; choose another extension");
        return false;
    }
    return true;
}

void CConversionJob::WriteSideFile(std::string_view extension, std::span<const uint8_t> bytes,
                                   bool keepOnCancel) {
    if (Failed()) return;
    const std::string path = SidePath(OutPath(), extension);
    if (!SideFileAllowed(path, "a " + std::string(extension) + " side file")) return;
    m_outputs.Open(path, keepOnCancel).Write(bytes.data(), bytes.size());
}

CRawFile& CConversionJob::CreateMain() {
    if (Failed()) return m_ignored;
    // What goes to a stream cannot be taken back, so nothing is written there before the
    // picture is known to load.
    if (m_mainPlace != OutputPlace::NewFile && !PictureLoaded()) return m_ignored;
    return m_outputs.Open(OutPath());
}

bool CConversionJob::PictureLoaded() {
    if (!m_request.pictureRows || m_request.pictureRows->WaitForEnd()) return true;
    Fail(m_request.pictureName + ": the picture could not be loaded");
    return false;
}

CRawFile& CConversionJob::CreateDerivedOutput(const std::string& path, bool keepOnCancel) {
    if (Failed() || !SideFileAllowed(path, "the file " + path)) return m_ignored;
    // The files stand in for the output, so an output path naming one of the run's inputs
    // is the same mistake as for any other format, although that file itself is not written.
    if (IsOneOf(IdentifyFile(OutPath()), m_request.inputs)) {
        Fail("will not write " + path + " for " + OutPath() +
             ": that is an input file of this run; choose another output name");
        return m_ignored;
    }
    return m_outputs.Open(path, keepOnCancel);
}

void CConversionJob::SetTotalUnits(uint64_t total) {
    m_progress.total.store(total);
}

bool CConversionJob::Continue() {
    const uint64_t done = m_progress.done.fetch_add(1) + 1;
    if (m_progress.onUnit) m_progress.onUnit(done, m_progress.total.load());
    // Other ready threads get the processor after a unit once a millisecond of work has
    // passed since they last did. A yield after every unit, as rows of a few microseconds
    // go, cost more than the conversion on a busy machine: each one can hand over a whole
    // time slice.
    constexpr auto kWorkBetweenYields = std::chrono::milliseconds(1);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastYield >= kWorkBetweenYields) {
        std::this_thread::yield();
        m_lastYield = now;
    }
    const bool pictureLost = m_request.pictureRows && m_request.pictureRows->Failed();
    return m_cancel.load() == 0 && !Failed() && !pictureLost;
}

ConversionResult CConversionJob::Finish() {
    // Outputs that are to be kept wait for the picture's load to end well: a converter
    // may have finished without the last rows (formats that drop a partial cell), and the
    // file may still turn out to be corrupt after them.
    if (m_cancel.load() == 0 && !Failed()) PictureLoaded();
    const bool cancelled = m_cancel.load() != 0 && !Failed();
    const Status status = m_outputs.Finish(cancelled);
    if (!status) return {ConversionOutcome::Failed, status.message};
    return {cancelled ? ConversionOutcome::Cancelled : ConversionOutcome::Succeeded,
            {},
            std::move(m_tileSummary)};
}

ConversionResult RunConversionJob(const CConversionRequest& request, const std::atomic<int>& cancel,
                                  CConversionProgress& progress) {
    try {
        CConversionJob job(request, cancel, progress);
        try {
            request.format->description->Convert(job);
        } catch (const std::bad_alloc&) {
            job.Fail("out of memory while converting to " + OutputName(request.outPath));
        } catch (const std::exception& error) {
            job.Fail("conversion to " + OutputName(request.outPath) + " failed: " + error.what());
        } catch (...) {
            job.Fail("conversion to " + OutputName(request.outPath) + " failed");
        }
        return job.Finish();
    } catch (...) {
        // The job itself could not be made or ended (out of memory); its outputs have
        // dropped their temporary files on the way out.
        return {ConversionOutcome::Failed, "out of memory while converting"};
    }
}

}  // namespace pixmill
