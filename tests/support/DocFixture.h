// Driving a document in tests: loading bytes made in the test as if they were a file of a
// given name, and running one conversion to its end.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/FormatTable.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill::test {

// Loads through Serialize, so the name's extension picks the loader.
Status LoadBytes(CPIXMILLDoc& doc, const std::vector<uint8_t>& bytes, const std::string& fileName);

// Starts a conversion and waits for it; a start failure comes back as a failed result.
ConversionResult RunConversion(CPIXMILLDoc& doc, const std::string& outPath, int format, int kind);

// A thread launcher whose worker waits until Release() before it does its work, so a test
// can act while a conversion is known to be running.
class HeldWorker {
  public:
    HeldWorker() : m_released(std::make_shared<std::atomic<bool>>(false)) {}
    ~HeldWorker() { Release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    CPIXMILLDoc::ThreadLauncher Launcher() const;
    void Release() { m_released->store(true); }

  private:
    std::shared_ptr<std::atomic<bool>> m_released;
};

}  // namespace pixmill::test
