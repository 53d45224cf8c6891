#pragma once
// The clock the program reads "now" from, behind a small interface: the system clock in the
// program, a fixed one in tests so that dates and times written into files are exact.

#include <memory>

#include "platform/DateTime.h"

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // The current local date-time.
    virtual TDateTime Now() = 0;
};

// The machine's local time.
class SystemClock : public Clock {
public:
    TDateTime Now() override;
};

// Always the date-time it was given (until it is given another).
class FixedClock : public Clock {
public:
    explicit FixedClock(TDateTime moment) : moment_(moment) {}
    TDateTime Now() override { return moment_; }
    void Set(TDateTime moment) { moment_ = moment; }

private:
    TDateTime moment_;
};

// The clock the program uses: the system clock until another is installed.
Clock& CurrentClock();
// Installs a clock for the rest of the process (or a test); returns the previous one. An empty
// pointer puts the system clock back.
std::shared_ptr<Clock> SetClock(std::shared_ptr<Clock> clock);

}  // namespace platform
