#include "platform/ThreadPriority.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// Nice value asked for: well above ordinary programs, below what system services use.
constexpr int RaisedNice = -10;

id_t currentThreadId()
{
    return static_cast<id_t>(syscall(SYS_gettid)); // on Linux the nice value is per thread
}
#endif

} // namespace

TRaisedPriority::TRaisedPriority()
{
#ifdef _WIN32
    HANDLE thread = GetCurrentThread();
    m_previous = GetThreadPriority(thread);
    m_raised = m_previous != THREAD_PRIORITY_ERROR_RETURN && m_previous < THREAD_PRIORITY_HIGHEST
        && SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);
#else
    errno = 0;
    const int previous = getpriority(PRIO_PROCESS, currentThreadId());
    if (errno != 0 || previous <= RaisedNice)
        return;
    m_previous = previous;
    m_raised = setpriority(PRIO_PROCESS, currentThreadId(), RaisedNice) == 0;
#endif
}

TRaisedPriority::~TRaisedPriority()
{
    if (!m_raised)
        return;
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), m_previous);
#else
    setpriority(PRIO_PROCESS, currentThreadId(), m_previous);
#endif
}
