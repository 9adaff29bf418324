#include "support/OrdinaryUser.h"

#include <cstdlib>
#include <unistd.h>

namespace {
constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
} // namespace

ScopedOrdinaryUser::ScopedOrdinaryUser()
{
    if (::geteuid() != 0)
        return;
    if (::setegid(NoGroup) != 0 || ::seteuid(Nobody) != 0)
        std::abort(); // a test that believes it checks permissions must not run as root
    m_switched = true;
}

ScopedOrdinaryUser::~ScopedOrdinaryUser()
{
    if (!m_switched)
        return;
    if (::seteuid(0) != 0 || ::setegid(0) != 0)
        std::abort();
}
