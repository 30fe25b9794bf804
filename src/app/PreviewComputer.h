// The target preview of the view modes, computed away from the interface thread: one run
// at a time, on a thread of its own; a new request or a cancel stops the run before it
// (its result is dropped), and the result of the last run arrives through Finished on the
// interface thread.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <thread>

#include "base/Status.h"
#include "doc/TargetPreview.h"

namespace pixmill {

class CPreviewComputer : public QObject {
    Q_OBJECT
  public:
    explicit CPreviewComputer(QObject* parent = nullptr) : QObject(parent) {}
    ~CPreviewComputer() override;  // cancels a run and waits for it
    CPreviewComputer(const CPreviewComputer&) = delete;
    CPreviewComputer& operator=(const CPreviewComputer&) = delete;

    // Stops a run that has not ended, forgets the last result and starts on `request`.
    void Start(CPreviewRequest request);
    // Stops a run that has not ended and forgets the request and the result.
    void Cancel();

    bool IsRunning() const { return m_thread.joinable(); }
    // What the last Start asked for (empty after a Cancel).
    const CPreviewRequest& Request() const { return m_request; }
    // The result of the last request once Finished has come: null while it runs, after a
    // cancel, or when it failed (Failure then says why).
    const CTargetPreview* Result() const { return m_result.get(); }
    const Status& Failure() const { return m_failure; }

  signals:
    void Finished();

  private:
    // What a run shares with its thread, so a dropped run can end whenever it ends.
    struct Run {
        std::atomic<int> cancel{0};
        CPreviewRequest request;
        std::unique_ptr<CTargetPreview> preview;
        Status status;
    };
    void Stop();
    void Deliver(const std::shared_ptr<Run>& run);

    CPreviewRequest m_request;
    std::shared_ptr<Run> m_run;
    std::thread m_thread;
    std::unique_ptr<CTargetPreview> m_result;
    Status m_failure;
};

}  // namespace pixmill
