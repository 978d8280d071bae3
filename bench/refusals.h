// Why a control of the locomotive did nothing: the precondition of the
// control that does not hold, in the driver's terms. Empty when the control
// may act (then it did).
#pragma once

#include <string>

#include "mover.h"

namespace tormola {

enum class TControl : std::uint8_t {
    MainCtrlUp,
    MainCtrlDown,
    ScndCtrlUp,
    ScndCtrlDown,
    DirectionForward,
    DirectionBackward,
    SwitchMainsOn,
    ResetFuse,
    BrakeLevelUp,
    BrakeLevelDown,
    LocalBrakeUp,
    LocalBrakeDown,
    ReleaseBrakes,
    AntiSlipBrake,
};

std::string WhyNothing(const TMoverParameters& V, TControl Control);

}  // namespace tormola
