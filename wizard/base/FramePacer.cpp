#include "wizard/base/FramePacer.h"

#include <utility>

namespace {

CFramePacer::Clock::duration g_interval = std::chrono::milliseconds(40);

} // namespace

bool CFramePacer::Due()
{
    const Clock::time_point now = Clock::now();
    if (m_last && now - *m_last < g_interval)
        return false;
    m_last = now;
    return true;
}

CFramePacer::Clock::duration CFramePacer::SetInterval(Clock::duration interval)
{
    return std::exchange(g_interval, interval);
}
