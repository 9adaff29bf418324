/*
 * Keeps progress counters as relaxed atomics and the step text under its own mutex, and registers
 * each context in a process-wide list so cancelAllJobs can reach it. A cancel sets the flag, then
 * runs and clears the interruption hook under m_interruptLock. An Interruption's destructor clears
 * the hook under the same lock, so the hook never runs once its scope has ended.
 */
#include "platform/JobContext.h"

#include <QMutexLocker>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The live contexts, for cancelAllJobs().
QMutex g_registryLock;
std::vector<JobContext*> g_live;
bool g_allCancelled = false;

} // namespace

JobContext::JobContext()
{
    const QMutexLocker lock(&g_registryLock);
    g_live.push_back(this);
    // This runs under the registry lock, so a context created during cancelAllJobs is either
    // cancelled by that loop or starts cancelled here.
    if (g_allCancelled)
        cancel();
}

JobContext::~JobContext()
{
    const QMutexLocker lock(&g_registryLock);
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
}

void JobContext::setStep(const QString& step)
{
    const QMutexLocker lock(&m_stepLock);
    m_step = step;
}

JobContext::Progress JobContext::progress() const
{
    Progress progress;
    // done and total are read separately, so the pair may come from slightly different moments.
    progress.done = m_done.load(std::memory_order_relaxed);
    progress.total = m_total.load(std::memory_order_relaxed);
    const QMutexLocker lock(&m_stepLock);
    progress.step = m_step;
    return progress;
}

void JobContext::cancel()
{
    m_cancelled.store(true, std::memory_order_relaxed);
    const QMutexLocker lock(&m_interruptLock);
    if (m_interrupt) {
        // The hook is moved out and cleared before it runs, so a second cancel finds nothing and
        // the hook runs at most once.
        const std::function<void()> interrupt = std::move(m_interrupt);
        m_interrupt = nullptr;
        interrupt();
    }
}

JobContext::Interruption JobContext::interruptWith(std::function<void()> interrupt)
{
    const QMutexLocker lock(&m_interruptLock);
    m_interrupt = std::move(interrupt);
    return Interruption(this);
}

// The moved-from scope holds null, so its destructor clears nothing.
JobContext::Interruption::Interruption(Interruption&& other) noexcept
    : m_context(std::exchange(other.m_context, nullptr))
{
}

JobContext::Interruption::~Interruption()
{
    if (!m_context)
        return;
    const QMutexLocker lock(&m_context->m_interruptLock);
    m_context->m_interrupt = nullptr;
}

void JobContext::checkCancelled() const
{
    if (isCancelled())
        throw JobCancelled();
}

const char* JobCancelled::what() const noexcept
{
    return "Действие прервано.";
}

void cancelAllJobs()
{
    const QMutexLocker lock(&g_registryLock);
    g_allCancelled = true;
    for (JobContext* context : g_live)
        context->cancel();
}
