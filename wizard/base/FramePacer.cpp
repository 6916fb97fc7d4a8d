/*
 * Decides whether a paced drawing is due from the last due call's time and the reported drawing
 * cost.
 */
#include "wizard/base/FramePacer.h"

#include <algorithm>
#include <utility>

namespace {

CFramePacer::Clock::duration g_interval = std::chrono::milliseconds(40);
// The work of the loop for each unit of drawing.
constexpr int kWorkPerDrawing = 9;

} // namespace

bool CFramePacer::Due()
{
    const Clock::time_point now = Clock::now();
    // A reported cost of 10 ms needs a 100 ms gap, above the 40 ms interval.
    if (m_last && g_interval != Clock::duration::zero() &&
        now - *m_last < std::max(g_interval, m_cost * (1 + kWorkPerDrawing)))
        return false;
    m_last = now;
    return true;
}

CFramePacer::Clock::duration CFramePacer::SetInterval(Clock::duration interval)
{
    return std::exchange(g_interval, interval);
}
