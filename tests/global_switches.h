// The process-wide switches that a script or a test may flip
// (RandomFailuresOff, DriverLogEnabled): set to their start-up values (both
// off) for the lifetime of the guard, and the values before it put back
// when it goes, however the test ends.
#pragma once

#include "ai_driver.h"
#include "mctools.h"

class TGlobalSwitches {
public:
    TGlobalSwitches() : FailuresOff(RandomFailuresOff), DriverLog(DriverLogEnabled)
    {
        RandomFailuresOff = false;
        DriverLogEnabled = false;
    }
    ~TGlobalSwitches()
    {
        RandomFailuresOff = FailuresOff;
        DriverLogEnabled = DriverLog;
    }
    TGlobalSwitches(const TGlobalSwitches&) = delete;
    TGlobalSwitches& operator=(const TGlobalSwitches&) = delete;

private:
    bool FailuresOff;
    bool DriverLog;
};
