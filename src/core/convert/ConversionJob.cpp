#include "convert/ConversionJob.h"

#include <thread>

#include "convert/Names.h"

namespace pixmill {

CConversionJob::CConversionJob(CPIXMILLDoc& doc) : m_doc(doc) {
    m_picture.Attach(static_cast<const BmpImage*>(doc.m_pBitmap.get()));
    m_mask.Attach(static_cast<const BmpImage*>(doc.m_pMask.get()));
}

CConversionJob::~CConversionJob() {
    m_doc.EndConversion(Finish());
}

std::string CConversionJob::Identifier() const {
    return CIdentifier(Name());
}

void CConversionJob::WriteSideFile(std::string_view extension, std::span<const uint8_t> bytes,
                                   bool removeOnCancel) {
    if (AnyFailed()) return;
    Output& side = m_outputs.emplace_back();
    side.removeOnCancel = removeOnCancel;
    const std::string path = SidePath(OutPath(), extension);
    // The main output would overwrite the side file just written, and its data would be
    // lost without a word.
    if (path == OutPath()) {
        side.file.Refuse(path, "the output is also the path of its " + std::string(extension) +
                                   " side file; choose another extension");
        return;
    }
    if (side.file.Create(path)) side.file.Write(bytes.data(), bytes.size());
    side.file.Close();
}

CRawFile& CConversionJob::CreateMain() {
    const bool earlierFailure = AnyFailed();
    Output& main = m_outputs.emplace_back();
    if (!earlierFailure) main.file.Create(OutPath());
    return main.file;
}

bool CConversionJob::Continue() {
    std::this_thread::yield();
    return m_doc.m_bCancel.load() == 0 && !AnyFailed();
}

bool CConversionJob::AnyFailed() const {
    for (const Output& output : m_outputs) {
        if (output.file.Failed()) return true;
    }
    return false;
}

// Closes every output, then removes what must not stay: on a cancel or a failure the
// files marked for it, and in any case a file that could not be written completely.
ConversionResult CConversionJob::Finish() {
    for (Output& output : m_outputs) {
        output.file.Close();
    }
    const bool cancelled = m_doc.m_bCancel.load() != 0;
    ConversionResult result{ConversionOutcome::Succeeded, {}};
    for (const Output& output : m_outputs) {
        if (output.file.Failed() && result.outcome != ConversionOutcome::Failed) {
            result = {ConversionOutcome::Failed, output.file.GetError()};
        }
    }
    if (cancelled && result.outcome == ConversionOutcome::Succeeded) {
        result.outcome = ConversionOutcome::Cancelled;
    }
    const bool abandoned = result.outcome != ConversionOutcome::Succeeded;
    for (const Output& output : m_outputs) {
        const bool remove = output.file.Failed() || (abandoned && output.removeOnCancel);
        if (remove && output.file.WasCreated()) RemoveIfRegularFile(output.file.GetPath());
    }
    return result;
}

}  // namespace pixmill
