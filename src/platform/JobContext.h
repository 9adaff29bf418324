#pragma once

#include <QMutex>
#include <QString>
#include <atomic>
#include <exception>
#include <functional>

// What a long job (an export, a summary, a batch of conclusions) shares with whoever watches it
// from another thread: how far it is (done of total, and a step in words) and whether it was
// asked to stop. The job reads the cancel flag at each row (checkCancelled) and stops there;
// a stop is its own outcome (JobCancelled), never taken for a failure.
//
// Every live context is known to cancelAllJobs(), so that a termination signal stops whatever
// runs; from then on every new context starts cancelled.
class JobContext {
public:
    JobContext();
    ~JobContext();
    JobContext(const JobContext&) = delete;
    JobContext& operator=(const JobContext&) = delete;

    struct Progress {
        qint64 done = 0;
        qint64 total = 0; // 0: not known yet
        QString step;     // what is being done, in Russian
    };

    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    void setDone(qint64 done) { m_done.store(done, std::memory_order_relaxed); }
    void advance(qint64 by = 1) { m_done.fetch_add(by, std::memory_order_relaxed); }
    void setStep(const QString& step);
    Progress progress() const;

    // Asks the job to stop at its next row, and interrupts what it waits on (interruptWith);
    // safe from any thread.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Throws JobCancelled when the job was asked to stop.
    void checkCancelled() const;

    // While the job waits on something that never looks at the flag (a database statement
    // running on the server), a cancel calls interrupt on the cancelling thread, once. The hook
    // holds until the returned scope ends; it is never called after that. The job checks the
    // flag itself right after setting it: a cancel that came before finds nothing to interrupt.
    class Interruption {
    public:
        Interruption() = default;
        Interruption(Interruption&& other) noexcept;
        Interruption& operator=(Interruption&&) = delete;
        ~Interruption();

    private:
        friend class JobContext;
        explicit Interruption(JobContext* context)
            : m_context(context)
        {
        }
        JobContext* m_context = nullptr;
    };
    [[nodiscard]] Interruption interruptWith(std::function<void()> interrupt);

private:
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::atomic<bool> m_cancelled{false};
    mutable QMutex m_stepLock;
    QString m_step;
    QMutex m_interruptLock; // held while the hook runs, so that its scope cannot end meanwhile
    std::function<void()> m_interrupt;
};

// A job stopped because it was asked to: nothing it made is kept.
class JobCancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

// Cancels every running job, and every job started afterwards (the program is ending).
// Safe to call from any thread, not from a signal handler.
void cancelAllJobs();
