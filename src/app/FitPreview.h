// Computes the colour-fitting dialog's preview off the user-interface thread. One worker
// thread runs one job at a time; a new request replaces a job that has not started and
// tells the running one to stop (its keep-going callback returns false), so only the
// newest settings are worked on. The newest job's outcome comes back on the thread that
// owns this object, as the Finished signal; outcomes of superseded jobs are dropped.
#pragma once

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "base/Progress.h"
#include "base/Status.h"
#include "picture/BmpImage.h"

namespace pixmill {

class CFitPreview : public QObject {
    Q_OBJECT
  public:
    // Builds a picture; stops with an error status when `keepGoing` returns false.
    using Job =
        std::function<Status(const ProgressCallback& keepGoing, std::unique_ptr<BmpImage>& result)>;

    explicit CFitPreview(QObject* parent = nullptr);
    ~CFitPreview() override;  // stops the running job and waits for the worker

    // Queues `job` as the newest; returns its number (1, 2, ...).
    uint64_t Request(Job job);
    // The number of the newest job, 0 before any.
    uint64_t Newest() const;
    // The newest job's outcome, once Finished has been sent for it; null before.
    std::shared_ptr<const BmpImage> Result() const { return m_result; }
    const QString& Error() const { return m_error; }

  signals:
    // The newest job has ended: Result() holds its picture, or Error() says why not.
    void Finished(quint64 job);

  private:
    void Run();
    bool IsNewest(uint64_t job) const;
    void Deliver(uint64_t job, std::shared_ptr<const BmpImage> picture, const QString& error);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    Job m_pending;          // the job not yet started, if any
    uint64_t m_newest = 0;  // number of the newest request
    bool m_stopping = false;
    std::shared_ptr<const BmpImage> m_result;  // read and written on the owner's thread
    QString m_error;
    std::thread m_worker;  // last: starts once the members above exist
};

}  // namespace pixmill
