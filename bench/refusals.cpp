/*
 * Turns the state of a vehicle and an attempted control into a sentence for the driver. WhyNothing
 * picks the helper or test for the control; the tests run in a fixed order and the first that
 * blocks gives the answer, so a missing controller is named before the position of one. Nothing is
 * kept between calls and the vehicle is only read, so an answer holds for the state at the moment
 * of the call.
 */
#include "refusals.h"

#include <charconv>
#include <cmath>

namespace tormola {

namespace {

// Rounds to hundredths and prints the shortest form, so 1.4999999 gives 1.5 and 2.0 gives 2. A
// tiny negative such as -0.004 rounds to negative zero; the comparison replaces it by plain zero,
// so that no "-0" is shown.
std::string Figure(double Value)
{
    const double Rounded = std::round(Value * 100.0) / 100.0;
    char Buffer[32];
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Rounded == 0 ? 0.0 : Rounded);
    return std::string(Buffer, Result.ptr);
}

std::string Number(int Value)
{
    return std::to_string(Value);
}

// How the main switch opens by hand: the button only closes it.
constexpr const char* HowMainsOpens =
    "the button only closes it; it opens by a protection, by releasing the engine (the "
    "automatic driver), or by the command MainSwitch with 0 (console: post 0 MainSwitch 0 1)";

std::string WhyMainCtrl(const TMoverParameters& V, bool Up)
{
    if (V.MCPN == 0) return "the vehicle has no main controller (MCPN=0)";
    if (V.ActiveCab == 0) return "no cab is occupied";
    if (!Up) return V.MainCtrlPos == 0 ? "the main controller is at 0" : "";
    if (V.MainCtrlPos < V.MCPN) return "";
    // Without coupling the top position is the end. With it a step up goes on into the second
    // controller: at MCPN with ScndCtrlPos 1 of SCPN 2 the answer is empty, with 2 of 2 it is a
    // refusal.
    if (V.CoupledCtrl == 0) return "the main controller is at its top position " + Number(V.MCPN);
    return V.ScndCtrlPos < V.SCPN ? "" : "both controllers are at their top positions";
}

std::string WhyScndCtrl(const TMoverParameters& V, bool Up)
{
    if (V.SCPN == 0) return "the vehicle has no field-shunting controller (SCPN=0)";
    if (V.ActiveCab == 0) return "no cab is occupied";
    // Tested before the positions, because with coupling the advice is to use the other control,
    // whatever position this one has.
    if (V.CoupledCtrl != 0)
        return std::string(
                   "the field shunting moves with the main controller (CoupledCtrl): use ") +
               (Up ? "N+ at the top position" : "N-");
    if (Up && V.ScndCtrlPos >= V.SCPN)
        return "the field-shunting controller is at its top position " + Number(V.SCPN);
    if (!Up && V.ScndCtrlPos == 0) return "the field-shunting controller is at 0";
    return "";
}

std::string WhyDirection(const TMoverParameters& V, bool Forward)
{
    if (V.MCPN == 0) return "the vehicle has no main controller (MCPN=0)";
    if (V.MainCtrlPos != 0) return "the reverser moves only with the main controller at 0";
    // A reverser at 0 passes both tests; at 1 it is refused forward but may go backward.
    if (Forward && V.Reverser >= 1) return "the reverser is at forward already";
    if (!Forward && V.Reverser <= -1) return "the reverser is at backward already";
    return "";
}

std::string WhyMains(const TMoverParameters& V)
{
    if (V.MCPN == 0) return "the vehicle has no main controller (MCPN=0)";
    if (V.Mains) return std::string("the main switch is closed already; ") + HowMainsOpens;
    if (V.MainCtrlPos != 0 || V.ScndCtrlPos != 0)
        return "the main switch closes only with both controllers at 0 (now " +
               Number(V.MainCtrlPos) + " and " + Number(V.ScndCtrlPos) + ")";
    if (HasFlags(V.DamageFlag, dtrain_out)) return "the vehicle is derailed";
    // The bound itself still refuses. With SCDelay 2 and MainsTimer 0.5 the text says 1.5 s to go;
    // at equality it says 0.
    if (V.MainsTimer <= V.SCDelay)
        return "the main switch rests " + Figure(V.SCDelay) +
               " s (SCDelay=) after its last switching; " + Figure(V.SCDelay - V.MainsTimer) +
               " s to go";
    return "";
}

std::string WhyFuse(const TMoverParameters& V)
{
    if (V.EngineType != ElectricSeriesMotor) return "the vehicle has no fuse";
    if (!V.FuseFlag) return "the fuse has not tripped";
    if (!V.Mains) return "the fuse resets only with the main switch closed";
    // Looks at the relay's actual position, not at the handle, so the refusal stands when
    // MainCtrlPos is 0 but the relay is still on a higher row.
    if (V.MainCtrlActualPos != 0)
        return "the fuse resets only with the relay back on row 0 (now " +
               Number(V.MainCtrlActualPos) + "): the main controller to 0 first";
    return "";
}

std::string WhyBrake(const TMoverParameters& V, bool Up)
{
    if (V.BCPN == 0) return "the vehicle has no train brake handle (BCPN=0)";
    if (Up && V.BrakeCtrlPos >= V.BCPN)
        return "the brake handle is at its last position " + Number(V.BCPN);
    // Position 0 is the lowest except with OerlikonValve, where the handle may still go down from
    // 0 and is refused from -1. Other types are refused at 0 already.
    if (!Up && V.BrakeCtrlPos <= 0 && !(V.BrakeType == OerlikonValve && V.BrakeCtrlPos == 0))
        return "the brake handle is at " + Number(V.BrakeCtrlPos) + ", its first position";
    return "";
}

}  // namespace

// Ask after the control has had no effect: a step up that has just brought an uncoupled main
// controller to MCPN would otherwise be explained as a refusal.
std::string WhyNothing(const TMoverParameters& V, TControl Control)
{
    switch (Control) {
    case TControl::MainCtrlUp:
        return WhyMainCtrl(V, true);
    case TControl::MainCtrlDown:
        return WhyMainCtrl(V, false);
    case TControl::ScndCtrlUp:
        return WhyScndCtrl(V, true);
    case TControl::ScndCtrlDown:
        return WhyScndCtrl(V, false);
    case TControl::DirectionForward:
        return WhyDirection(V, true);
    case TControl::DirectionBackward:
        return WhyDirection(V, false);
    case TControl::SwitchMainsOn:
        return WhyMains(V);
    case TControl::ResetFuse:
        return WhyFuse(V);
    case TControl::BrakeLevelUp:
        return WhyBrake(V, true);
    case TControl::BrakeLevelDown:
        return WhyBrake(V, false);
    case TControl::LocalBrakeUp:
        return V.LocalBrakePos >= 10 ? "the local brake is at its last position 10" : "";
    case TControl::LocalBrakeDown:
        return V.LocalBrakePos == 0 ? "the local brake is at 0" : "";
    // This case never answers with an empty text. The releaser's own state is not tested; it is
    // what remains once the handle exists and the brake is not blocked.
    case TControl::ReleaseBrakes:
        if (V.BCPN == 0) return "the vehicle has no train brake handle (BCPN=0)";
        if (HasFlags(V.BrakeStatus, 2)) return "the brake is blocked";
        return "the releaser is operated already";
    case TControl::AntiSlipBrake:
        return V.ASB != 1 ? "the vehicle has no hand anti-slip brake (ASB=Manual)" : "";
    }
    // Every enumerator returns above, so just a value outside the enumeration gets here. Leaving
    // out a default lets a compiler warn when a new control has no case.
    return "";
}

}  // namespace tormola
