#include "PreviewComputer.h"

namespace pixmill {

CPreviewComputer::~CPreviewComputer() {
    Stop();
}

void CPreviewComputer::Stop() {
    if (m_run) m_run->cancel.store(1);
    if (m_thread.joinable()) m_thread.join();
    m_run.reset();
}

void CPreviewComputer::Cancel() {
    Stop();
    m_request = {};
    m_result.reset();
    m_failure = Status::Ok();
}

void CPreviewComputer::Start(CPreviewRequest request) {
    Cancel();
    m_request = request;
    auto run = std::make_shared<Run>();
    run->request = std::move(request);
    m_run = run;
    m_thread = std::thread([this, run] {
        try {
            run->preview = std::make_unique<CTargetPreview>();
            run->status = RunTargetPreview(run->request, run->cancel, *run->preview);
        } catch (const std::exception& error) {
            run->status = Status::Error(std::string("cannot make the preview: ") + error.what());
        }
        // Queued to this object's thread; Qt drops it when the object is gone by then.
        QMetaObject::invokeMethod(
            this, [this, run] { Deliver(run); }, Qt::QueuedConnection);
    });
}

// A run that was stopped or replaced meanwhile is not ours any more: nothing to deliver.
void CPreviewComputer::Deliver(const std::shared_ptr<Run>& run) {
    if (run != m_run) return;
    if (m_thread.joinable()) m_thread.join();
    m_run.reset();
    m_failure = run->status;
    if (run->status) m_result = std::move(run->preview);
    emit Finished();
}

}  // namespace pixmill
