#pragma once

#include "ui/FrameClock.h"
#include "ui/Theme.h"

// The shared frame clock on time set by hand for one test, with motion on; both as they were
// afterwards.
struct ManualSharedClock {
    ManualSharedClock()
    {
        Theme::setReduceMotion(false);
        FrameClock::shared().setManualTime(0);
    }
    ~ManualSharedClock()
    {
        FrameClock::shared().setManualTime(std::nullopt);
        Theme::setReduceMotion(std::nullopt);
    }
    ManualSharedClock(const ManualSharedClock&) = delete;
    ManualSharedClock& operator=(const ManualSharedClock&) = delete;
    FrameClock& clock = FrameClock::shared();
};
