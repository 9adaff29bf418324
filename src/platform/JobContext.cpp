#include "platform/JobContext.h"

#include <QMutexLocker>
#include <algorithm>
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
    progress.done = m_done.load(std::memory_order_relaxed);
    progress.total = m_total.load(std::memory_order_relaxed);
    const QMutexLocker lock(&m_stepLock);
    progress.step = m_step;
    return progress;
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
