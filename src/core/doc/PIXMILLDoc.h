// The document: the picture and its mask, the flags that enable commands, and the one
// conversion worker. Both front ends drive it the same way: load, edit, StartConversion,
// wait until m_bBusy is 0, read the result.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Status.h"
#include "convert/Names.h"
#include "doc/BmpImage.h"
#include "doc/FileData.h"

namespace pixmill {

// What the front end supplies for redrawing views and showing the title.
class CDocumentObserver {
  public:
    virtual ~CDocumentObserver() = default;
    virtual void OnUpdateAllViews() = 0;
    virtual void OnTitleChanged(const std::string& title) = 0;
};

enum class ConversionOutcome { None, Succeeded, Cancelled, Failed };

struct ConversionResult {
    ConversionOutcome outcome = ConversionOutcome::None;
    std::string message;  // "cannot write out.c: No space left on device" when failed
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

    // Stops a running conversion (cancel and wait), then releases the shown image.
    void DeleteContents();

    // Chooses the loader by the file name: ".png" in any case goes to LoadPng, all
    // others to LoadBmp.
    Status Serialize(const CFile& file);
    // Each replaces the image selected by m_nShow; refused while a conversion runs.
    Status LoadBmp(const CFile& file);
    Status LoadPng(const CFile& file);

    // Writes the picture (or the mask) as an 8-bit RGBA PNG. Nothing is left behind at
    // `path` when writing fails.
    Status SaveAsPng(const std::string& path, bool mask = false) const;
    // The name the save dialog proposes: the path of the file last loaded, with ".png"
    // appended unless it already contains ".png" (a.bmp gives a.bmp.png).
    std::string GetProposedPngPath() const;

    // Fills the conversion members and starts the converter of `format` on the worker.
    // The data name comes from the title unless `dataName` is given.
    Status StartConversion(const char* outPath, int format, int kind,
                           const char* dataName = nullptr);
    // Blocks until the worker has ended (not a cancel).
    void WaitForConversion();
    // What the last conversion came to; read it once m_bBusy is 0.
    const ConversionResult& GetConversionResult() const { return m_conversionResult; }

    const std::string& GetTitle() const { return m_strTitle; }
    void SetTitle(const std::string& title);
    void SetObserver(CDocumentObserver* observer) { m_pObserver = observer; }
    void UpdateAllViews();
    void SetThreadLauncher(ThreadLauncher launcher) { m_launchThread = std::move(launcher); }

    // Called by the worker as its last act: records the result, then clears m_bCancel
    // and m_bBusy in that order.
    void EndConversion(ConversionResult result);

    // The picture and the mask; owned here, borrowed by everything else.
    std::unique_ptr<BmpImage> m_pBitmap;
    std::unique_ptr<BmpImage> m_pMask;
    int m_nImageSize = 0;  // bytes of the block most recently read or built
    int m_nShow = 0;       // 0: the picture is shown and opened into, 1: the mask
    int m_nBitCount = 0;   // bits per pixel of the picture, 0 before one is loaded
    int m_nPictureWidth = 0;
    int m_nZoom = 100;

    // The conversion members, filled by StartConversion and read by the worker.
    char m_szOutPath[kMaxPathBuffer] = {};
    char m_szName[kMaxNameBuffer] = {};
    int m_nFileKind = 0;
    int m_nHeight = 0;
    int m_nWidth = 0;
    int m_nColors = 0;
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bCancel{0};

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

  private:
    void StopConversion();
    void JoinWorker();
    Status RefuseWhileBusy(const CFile& file) const;
    void InstallPicture(std::unique_ptr<BmpImage> image);
    void FinishLoad(const CFile& file);

    std::thread m_pThread;  // the worker of the last conversion
    ConversionResult m_conversionResult;
    std::string m_strTitle;
    CDocumentObserver* m_pObserver = nullptr;
    ThreadLauncher m_launchThread;
};

}  // namespace pixmill
