// Paces the drawing of a long loop on the user-interface thread to what a screen can show:
// the first call is due, later ones once an interval has passed and, when the drawing's own
// cost was told, once the loop has had nine times that time for its work. Every drawing of a
// window is a trip to the display server; drawing after each hundred of a million items would
// take far longer than the work.
#pragma once

#include <chrono>
#include <optional>

class CFramePacer {
public:
    using Clock = std::chrono::steady_clock;

    bool Due();
    // What the drawing of the last due call cost.
    void Took(Clock::duration cost) { m_cost = cost; }

    // Sets the interval of every pacer (40 ms unless set) and returns the one before; zero
    // makes every call due, for tests that watch each drawing.
    static Clock::duration SetInterval(Clock::duration interval);

private:
    std::optional<Clock::time_point> m_last;
    Clock::duration m_cost{};
};
