/*
 * Runs preview jobs on a single worker thread, which the constructor starts. Request stores the
 * newest job, Run takes it under the mutex, and Deliver posts the outcome to the owner's thread,
 * where Finished is emitted. Job numbers and the stopping flag are checked at each step, so
 * superseded work is stopped and its outcome dropped.
 */
#include "FitPreview.h"

#include <QMetaObject>
#include <new>

namespace pixmill {

CFitPreview::CFitPreview(QObject* parent) : QObject(parent), m_worker([this] { Run(); }) {}

CFitPreview::~CFitPreview() {
    {
        std::lock_guard lock(m_mutex);
        // Setting this makes IsNewest return false, so a running job's keep-going callback stops
        // it before join waits for it.
        m_stopping = true;
        m_pending = nullptr;
    }
    m_wake.notify_one();
    m_worker.join();
}

uint64_t CFitPreview::Request(Job job) {
    uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        // Replaces any job that has not started. Raising m_newest makes the running job's callback
        // return false.
        m_pending = std::move(job);
        number = ++m_newest;
    }
    m_wake.notify_one();
    return number;
}

uint64_t CFitPreview::Newest() const {
    std::lock_guard lock(m_mutex);
    return m_newest;
}

bool CFitPreview::IsNewest(uint64_t job) const {
    std::lock_guard lock(m_mutex);
    return job == m_newest && !m_stopping;
}

void CFitPreview::Run() {
    for (;;) {
        Job job;
        uint64_t number = 0;
        {
            std::unique_lock lock(m_mutex);
            // The predicate guards against spurious wakeups and against a notify that came before
            // the wait.
            m_wake.wait(lock, [this] { return m_stopping || m_pending; });
            if (m_stopping) return;
            job = std::move(m_pending);
            m_pending = nullptr;
            // Read under the same lock as the job, so this is that job's own number.
            number = m_newest;
        }
        std::unique_ptr<BmpImage> picture;
        Status status;
        try {
            status = job([this, number](uint64_t, uint64_t) { return IsNewest(number); }, picture);
        } catch (const std::bad_alloc&) {
            status = Status::Error("not enough memory for the preview");
        }
        // Drops the outcome if a newer request or shutdown came while the job ran.
        if (!IsNewest(number)) continue;
        Deliver(number, status ? std::shared_ptr<const BmpImage>(std::move(picture)) : nullptr,
                status ? QString() : QString::fromStdString(status.message));
    }
}

// Runs on the worker; hands the outcome to the owner's thread, where a job superseded in
// the meantime is dropped. A queued call is dropped too when this object is gone by then.
void CFitPreview::Deliver(uint64_t job, std::shared_ptr<const BmpImage> picture,
                          const QString& error) {
    QMetaObject::invokeMethod(
        this,
        [this, job, picture = std::move(picture), error] {
            // Checked again on the owner's thread, because a newer request may have come while the
            // call was queued.
            if (!IsNewest(job)) return;
            m_result = picture;
            m_error = error;
            emit Finished(job);
        },
        Qt::QueuedConnection);
}

}  // namespace pixmill
