// The frame every converter runs in on the worker thread. A converter makes one job at its
// start and lets it end with the procedure; the job gives it the picture, the geometry and
// the output files, answers "go on?" after each unit of work, and at the end closes the
// files, removes what a cancelled or failed run wrote, records the outcome and clears the
// document's busy flag as the very last step.
#pragma once

#include <cstdint>
#include <list>
#include <span>
#include <string>
#include <string_view>

#include "convert/RawFile.h"
#include "doc/DibAccess.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {

class CConversionJob {
  public:
    explicit CConversionJob(CPIXMILLDoc& doc);
    ~CConversionJob();
    CConversionJob(const CConversionJob&) = delete;
    CConversionJob& operator=(const CConversionJob&) = delete;

    const CDibAccess& Picture() const { return m_picture; }
    // Null when the document has no mask.
    const CDibAccess* Mask() const { return m_doc.m_pMask ? &m_mask : nullptr; }

    int Width() const { return m_doc.m_nWidth; }
    int Height() const { return m_doc.m_nHeight; }
    int Colors() const { return m_doc.m_nColors; }
    int FileKind() const { return m_doc.m_nFileKind; }
    // Formats with binary and C kinds write C source for kind 1 and binary for any other.
    bool WritesCSource() const { return m_doc.m_nFileKind == 1; }
    const char* OutPath() const { return m_doc.m_szOutPath; }
    // The data name for comment lines, and as it stands where C wants an identifier.
    const char* Name() const { return m_doc.m_szName; }
    std::string Identifier() const;

    // Creates, writes and closes a side file next to the output: the output path without
    // its extension plus `extension`. `removeOnCancel` says whether a cancelled job deletes
    // it; a side file that could not be written completely is removed in any case.
    void WriteSideFile(std::string_view extension, std::span<const uint8_t> bytes,
                       bool removeOnCancel);

    // Creates the main output at OutPath(). After an earlier failure nothing is created and
    // the returned file ignores writes.
    CRawFile& CreateMain();

    // Called after each unit of work: gives the processor away, then tells whether to go
    // on. False once the document asked to cancel or an output failed.
    bool Continue();

  private:
    struct Output {
        CRawFile file;
        bool removeOnCancel = true;
    };

    bool AnyFailed() const;
    ConversionResult Finish();

    CPIXMILLDoc& m_doc;
    CDibAccess m_picture;
    CDibAccess m_mask;
    std::list<Output> m_outputs;  // side files first, then the main output; stable addresses
};

}  // namespace pixmill
