// The document: the picture and its mask, the flags that enable commands, and the one
// conversion worker. Both front ends drive it the same way: load, edit, StartConversion,
// wait until IsBusy() is false (or GetEndHandle() is signalled), read the result. Its state changes
// only through the operations below; the fields are private and read through accessors.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "base/Names.h"
#include "base/Progress.h"
#include "base/Status.h"
#include "convert/ConversionJob.h"
#include "edit/Fit.h"
#include "picture/BmpImage.h"
#include "picture/FileData.h"
#include "picture/PngConvert.h"
#include "picture/RowsReady.h"
#include "platform/EndSignal.h"

namespace pixmill {

// What the front end supplies for redrawing views and showing the title.
class CDocumentObserver {
  public:
    virtual ~CDocumentObserver() = default;
    virtual void OnUpdateAllViews() = 0;
    virtual void OnTitleChanged(const std::string& title) = 0;
};

class CPIXMILLDoc {
  public:
    // Starts a worker running `work`; throws std::system_error when no thread can be made.
    using ThreadLauncher = std::function<std::thread(std::function<void()> work)>;

    CPIXMILLDoc();
    ~CPIXMILLDoc();  // stops a running conversion and waits for it
    CPIXMILLDoc(const CPIXMILLDoc&) = delete;
    CPIXMILLDoc& operator=(const CPIXMILLDoc&) = delete;

    // Opens a file as the picture or, while the mask is shown, as the mask. A running
    // conversion is stopped first. On failure the document keeps what it had.
    Status OnOpenDocument(const std::string& path);

    // Opens a file as the picture, as OnOpenDocument does while the picture is shown (it is
    // refused while the mask is), and calls `started` as soon as the picture can be converted: for
    // a PNG file once its header is read and its block made, while the rows are still being decoded
    // (a conversion started there reads each row as soon as it is final, see CRowsReady); for a BMP
    // file once it is loaded. Load errors are OnOpenDocument's, word for word; an error from
    // `started` stops the load and is returned as it is. When the load fails after `started` ran,
    // this waits for a conversion started there, which then ends as failed with no output in place,
    // and the document is back to what it had.
    Status OpenPictureAndStart(const std::string& path, const std::function<Status()>& started);

    // Stops a running conversion (cancel and wait), then releases the shown image.
    void DeleteContents();

    // Whether a palette PNG opened as the picture keeps its indexes and PLTE (an indexed
    // picture of 1, 4 or 8 bits) instead of becoming 24 bits. Off unless set; masks are
    // always loaded the usual way.
    void SetKeepPngIndexes(bool keep) { m_bKeepPngIndexes = keep; }

    // Chooses the loader by the file name: ".png" in any case goes to LoadPng, ".bmp" to
    // LoadBmp, any other name to the loader of the type its first bytes show.
    Status Serialize(const CFile& file);
    // Each replaces the image selected by m_nShow; refused while a conversion runs.
    Status LoadBmp(const CFile& file);
    Status LoadPng(const CFile& file);
    // Makes a block built in memory the picture, as loading a file named `title` would.
    Status SetPicture(std::unique_ptr<BmpImage> image, const std::string& title);

    // Which image is shown and opened into: 0 the picture, 1 the mask. The commands that
    // switch to the other one are enabled accordingly.
    void SetShow(int show) { SetDisplayState(show == 1 ? 1 : 0); }
    // SetShow, then a redraw: the display commands.
    void OnShowBitmap();
    void OnShowMask();
    void SetZoom(int zoom) { m_nZoom = zoom; }

    // The picture edits. Each builds its results apart and installs them only when all are
    // built, so a refused or failed edit (a size beyond the limits, no memory) changes
    // nothing. They are refused while a conversion runs and wherever the desktop program
    // disables them; the message begins with the edit's name and says why.
    //
    // 1D to 2D with the character size from the dialog; the size is remembered and BMP
    // export enabled, also when the characters do not fill one band (nothing moves then).
    // Only for 4- and 8-bit pictures.
    Status On1Dto2D(int charWidth, int charHeight);
    // Width x2 and height 1/2 of the picture and of the mask, each by its own size; the
    // picture becomes 24 bits per pixel (1D to 2D is disabled). With only a mask, only the
    // mask changes.
    Status OnWidthDouble();
    Status OnHeightHalf();
    // The eight-colour edits of the picture. A picture that is not 24 bits per pixel is
    // rebuilt in the standard 24-bit layout first.
    Status OnColor8();
    Status OnDither8();
    // Makes the mask from the picture, replacing any mask there was.
    Status OnMakeMask();
    // Fits the picture to the colours of format `format` (0..29) with `settings`
    // (edit/Fit.h): the result is a picture that format stores exactly, of whole cells.
    // The mask is kept; the pixels it hides take no part in the palette choice.
    Status OnFit(int format, const FitSettings& settings);

    // Writes the picture (or the mask) as an 8-bit RGBA PNG deflated at `level`. Nothing
    // changes at `path` when writing fails or `progress` stops it; the loaded files are
    // never replaced.
    Status SaveAsPng(const std::string& path, bool mask = false,
                     const ProgressCallback& progress = {},
                     PngLevel level = PngLevel::Standard) const;
    // The name the save dialog proposes: the path of the file last loaded, with ".png"
    // appended unless it already contains ".png" (a.bmp gives a.bmp.png).
    std::string GetProposedPngPath() const;

    // Fills the conversion members and starts the converter of `format` on the worker.
    // The data name comes from the title unless `dataName` is given.
    Status StartConversion(const char* outPath, int format, int kind,
                           const char* dataName = nullptr);
    // What the next conversions do with repeated characters and where their map goes;
    // every cell and no map until set. Formats without characters refuse anything else.
    void SetTileOptions(TileOptions options) { m_tileOptions = std::move(options); }
    const TileOptions& GetTileOptions() const { return m_tileOptions; }
    // Blocks until the worker has ended (not a cancel).
    void WaitForConversion();
    // Asks a running conversion to stop; it removes what it wrote and ends as cancelled.
    // Without a running conversion it does nothing: a cancel that comes after the run has
    // ended must not stop the next one.
    void RequestCancel() {
        if (IsBusy()) m_bCancel.store(1);
    }
    bool IsBusy() const { return m_bBusy.load() != 0; }
    // A descriptor that polls readable whenever no conversion runs: cleared by
    // StartConversion, set by the worker as its last act, after IsBusy() has turned false.
    // A front end waits on it (with poll) instead of looking at IsBusy() by the clock.
    // -1 when the system had no descriptor to give; IsBusy() is then the only way.
    WaitHandle GetEndHandle() const { return m_end.Handle(); }
    std::error_code GetEndError() const { return m_end.Error(); }  // when there is no handle
    bool IsCancelRequested() const { return m_bCancel.load() != 0; }
    // Units of work done and in all, of the running or last conversion.
    uint64_t GetUnitsDone() const { return m_progress.done.load(); }
    uint64_t GetUnitsTotal() const { return m_progress.total.load(); }
    // Called on the worker after each unit of work; set it while no conversion runs.
    void SetUnitCallback(std::function<void(uint64_t done, uint64_t total)> callback);
    // What the last conversion came to; read it once IsBusy() is false.
    const ConversionResult& GetConversionResult() const { return m_conversionResult; }

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    void SetObserver(CDocumentObserver* observer) { m_pObserver = observer; }
    void UpdateAllViews();
    void SetThreadLauncher(ThreadLauncher launcher) { m_launchThread = std::move(launcher); }

    // The picture and the mask (null when there is none); owned here, borrowed by all else.
    const BmpImage* GetBitmap() const { return m_pBitmap.get(); }
    const BmpImage* GetMask() const { return m_pMask.get(); }
    // The same as shared snapshots, for work done away from the document (the preview):
    // they stay as they are whatever the document does meanwhile.
    std::shared_ptr<const BmpImage> SharePicture() const { return m_pBitmap; }
    std::shared_ptr<const BmpImage> ShareMask() const { return m_pMask; }
    int GetImageSize() const { return m_nImageSize; }
    int GetShow() const { return m_nShow; }
    int GetBitCount() const { return m_nBitCount; }
    int GetPictureWidth() const { return m_nPictureWidth; }
    int GetZoom() const { return m_nZoom; }
    const std::string& GetFilePath() const { return m_strFilePath; }

    // The conversion members as the last StartConversion set them.
    const char* GetOutPath() const { return m_szOutPath; }
    const char* GetDataName() const { return m_szName; }
    int GetFileKindIndex() const { return m_nFileKind; }
    int GetConvertWidth() const { return m_nWidth; }
    int GetConvertHeight() const { return m_nHeight; }
    int GetConvertColors() const { return m_nColors; }

    int GetCharWidth() const { return m_nCharWidth; }
    int GetCharHeight() const { return m_nCharHeight; }
    int GetEnableConvert() const { return m_bEnableConvert; }
    int GetEnableShowBitmap() const { return m_bEnableShowBitmap; }
    int GetEnableShowMask() const { return m_bEnableShowMask; }
    int GetEnableFit() const { return m_bEnableFit; }
    int GetEnable1Dto2D() const { return m_bEnable1Dto2D; }
    int GetEnableBmpExport() const { return m_bEnableBmpExport; }
    int GetEnableEdit() const { return m_bEnableEdit; }

  private:
    // Serialize; given `takeBytes` (the file's own bytes), a BMP file's bytes may become
    // the picture's block and are then taken from it, which saves copying a large picture.
    Status Serialize(const CFile& file, std::vector<uint8_t>* takeBytes);
    // Reads a picture file whole, refusing one whose first bytes are not what its name says.
    // `headSeen`, when given, is shown the first bytes of a file that passed that check.
    static Status ReadPictureFile(
        const std::string& path, CFile& file,
        const std::function<void(std::span<const uint8_t>)>& headSeen = {});
    // The PNG half of OpenPictureAndStart; `makeBlock` as for DecodePngPublishingRows.
    Status LoadPngAndStart(const CFile& file, const std::function<Status()>& started,
                           const PngBlockMaker& makeBlock);
    // LoadBmp from `bytes`, the file's bytes taken over.
    Status LoadBmp(const CFile& file, std::vector<uint8_t>&& bytes);
    // The end of both LoadBmp: the reader's outcome, then the block as picture or mask.
    Status InstallBmp(const CFile& file, const Status& read, std::unique_ptr<BmpImage> image,
                      size_t fileSize);
    // Builds a result block from a source block; may throw std::bad_alloc.
    using EditFunction =
        std::function<Status(const BmpImage& source, std::unique_ptr<BmpImage>& result)>;

    void StopConversion();
    Status RefuseWhileBusy(const std::string& what) const;
    void InstallPicture(std::shared_ptr<const BmpImage> image);
    // What loading a picture changes, kept while a picture loads as it is converted, so a
    // failed load can put it back.
    struct PictureState {
        std::shared_ptr<const BmpImage> picture;
        std::optional<FileIdentity> file;
        int imageSize, bitCount, pictureWidth;
        int enable1Dto2D, enableConvert, enableFit, enableEdit;
        std::string filePath, title;
    };
    PictureState SavePictureState() const;
    void RestorePictureState(PictureState state);
    void SetDisplayState(int show);
    // Refused while a conversion runs, when the command is disabled, or when there is
    // nothing to edit.
    Status CheckEditable(std::string_view edit, int enabled, bool hasTarget) const;
    // Runs the body of an edit, reporting a shortage of memory as the edit's failure.
    Status GuardAllocation(std::string_view edit, const std::function<Status()>& body);
    Status EditPicture(std::string_view edit, EditFunction function);
    Status ResizePictureAndMask(std::string_view edit, int enabled, EditFunction function);
    // Makes an edit's result the picture. `built`: a new block (size, depth or layout may
    // have changed), which m_nImageSize then measures; otherwise the old block's pixels
    // rewritten.
    void InstallEditedPicture(std::shared_ptr<const BmpImage> image, bool built);
    void FinishLoad(const CFile& file);
    std::vector<FileIdentity> InputFiles() const;
    CConversionRequest MakeRequest(const FormatInfo& format, int kind) const;
    // The worker's last act: records the result, clears m_bCancel and m_bBusy in that
    // order, then sets m_end.
    void EndConversion(ConversionResult result);
    // Joins the worker of the last conversion, if any. A cancel asked for after its worker
    // had ended is dropped here, so m_bCancel is 0 whenever no worker runs.
    void JoinWorker();

    // The picture and the mask. Shared only with a running conversion, which keeps them
    // alive and unchanged whatever the document does meanwhile.
    std::shared_ptr<const BmpImage> m_pBitmap;
    std::shared_ptr<const BmpImage> m_pMask;
    // The picture's rows while it is being loaded by OpenPictureAndStart; null otherwise.
    std::shared_ptr<const CRowsReady> m_pPictureRows;
    std::optional<FileIdentity> m_pictureFile;  // the files they were loaded from
    std::optional<FileIdentity> m_maskFile;
    int m_nImageSize = 0;  // bytes of the block most recently read or built
    int m_nShow = 0;       // 0: the picture is shown and opened into, 1: the mask
    bool m_bKeepPngIndexes = false;
    int m_nBitCount = 0;  // bits per pixel of the picture, 0 before one is loaded
    int m_nPictureWidth = 0;
    int m_nZoom = 100;

    // The conversion members, filled by StartConversion.
    char m_szOutPath[kMaxPathBuffer] = {};
    char m_szName[kMaxNameBuffer] = {};
    int m_nFileKind = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nColors = 0;
    TileOptions m_tileOptions;
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bCancel{0};
    CConversionProgress m_progress;
    CEndSignal m_end;  // readable whenever m_bBusy is 0 and the worker has nothing left to do

    int m_nCharWidth = 32;
    int m_nCharHeight = 32;

    int m_bEnableConvert = 0;
    int m_bEnableShowBitmap = 0;
    int m_bEnableShowMask = 1;
    int m_bEnableFit = 0;
    int m_bEnable1Dto2D = 0;
    int m_bEnableBmpExport = 0;
    int m_bEnableEdit = 0;
    std::string m_strFilePath;  // full path of the file last loaded

    std::thread m_worker;  // the worker of the last conversion
    ConversionResult m_conversionResult;
    std::string m_strTitle;
    CDocumentObserver* m_pObserver = nullptr;
    ThreadLauncher m_launchThread;
};

}  // namespace pixmill
