/*
 * Feeds a document in-memory bytes as a named file through its own Serialize and runs a conversion
 * to its end. Also holds a conversion's worker thread back until the test releases it.
 */
#include "DocFixture.h"

namespace pixmill::test {

Status LoadBytes(CPIXMILLDoc& doc, const std::vector<uint8_t>& bytes, const std::string& fileName) {
    CFile file;
    file.m_strGivenPath = fileName;
    file.m_strFullPath = "/pictures/" + fileName;
    file.m_data = bytes;
    return doc.Serialize(file);
}

ConversionResult RunConversion(CPIXMILLDoc& doc, const std::string& outPath, int format, int kind) {
    const Status started = doc.StartConversion(outPath.c_str(), format, kind);
    if (!started) return {ConversionOutcome::Failed, started.message};
    doc.WaitForConversion();
    return doc.GetConversionResult();
}

CPIXMILLDoc::ThreadLauncher HeldWorker::Launcher() const {
    // The lambda copies the shared flag, so a worker still spinning can read it after the
    // HeldWorker itself is gone.
    return [released = m_released](std::function<void()> work) {
        return std::thread([released, work = std::move(work)] {
            while (!released->load()) {
                std::this_thread::yield();
            }
            work();
        });
    };
}

}  // namespace pixmill::test
