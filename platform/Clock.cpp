/*
 * Keeps the process-wide clock in a function-local shared_ptr that starts as a SystemClock.
 * CurrentClock hands out the installed clock and SetClock swaps it.
 */
#include "platform/Clock.h"

#include <utility>

namespace platform {
namespace {

std::shared_ptr<Clock>& Installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

}  // namespace

// Qualified so that the call reaches the free function Now, not this member.
TDateTime SystemClock::Now() { return platform::Now(); }

// The reference stays valid only while that clock is installed or another holder keeps it;
// replacing it with SetClock can free it.
Clock& CurrentClock() { return *Installed(); }

std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    // Returns the previous clock, which a caller can pass back to SetClock to restore it.
    return std::exchange(Installed(), std::move(clock));
}

}  // namespace platform
