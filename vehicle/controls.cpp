// The driver's controls: each checks its preconditions, changes the control
// state of this vehicle, and passes on what the control-coupled train must
// follow. A refused control changes nothing and returns false.
#include "mover.h"

namespace tormola {

namespace {

constexpr std::uint8_t LocalBrakeTop = 10;
constexpr std::uint8_t ManualAntiSlip = 1;  // ASB

bool IsQuickStepEngine(TEngineType EngineType)
{
    return EngineType == NoEngine || EngineType == Dumb;
}

// After a controller moved: the train takes both positions, and only a train
// that took them restarts the relay's timing.
bool PassControllerPositions(TMoverParameters& V)
{
    V.PassCommandOn("MainCtrl", V.MainCtrlPos, V.ActiveCab);
    const bool Result = V.PassCommandOn("ScndCtrl", V.ScndCtrlPos, V.ActiveCab);
    if (Result) V.RelayTimer = 0.0;
    return Result;
}

bool StartingResistanceAt(const TMoverParameters& V)
{
    return V.RList[V.MainCtrlPos].Resistance > 0;
}

// Only a position whose resistance is exactly 0 counts as resistance-free
// when the quick move down decides whether to step off it first.
bool ResistanceFreeAt(const TMoverParameters& V)
{
    return V.RList[V.MainCtrlPos].Resistance == 0;
}

// BrakeStatus after the train-brake handle has moved.
void ApplyBrakeStatusRule(TMoverParameters& V, bool HandleUp)
{
    if (V.BrakePosTable[V.BrakeCtrlPos].Mode == ElectroPneumaticMode)
        V.BrakeStatus = V.BrakeCtrlPos > 0 ? b_on : 0;
    else if (!HasFlags(V.BrakeStatus, b_dmg))
        V.BrakeStatus = HandleUp ? b_on : 0;  // the whole byte: also drops the releaser bit
}

}  // namespace

bool TMoverParameters::MainCtrlUp(std::uint8_t CtrlSpeed)
{
    if (MCPN == 0 || ActiveCab == 0) return false;
    bool Acted = false;
    if (MainCtrlPos < MCPN) {
        if (CtrlSpeed == 1) {
            ++MainCtrlPos;
            Acted = true;
        } else if (CtrlSpeed >= 2) {
            if (IsQuickStepEngine(EngineType)) {
                Acted = MainCtrlUp(1) && MainCtrlUp(static_cast<std::uint8_t>(CtrlSpeed - 1));
            } else if (EngineType == ElectricSeriesMotor) {
                // Run up through the starting-resistance positions to the next
                // position without resistance.
                Acted = true;
                while (StartingResistanceAt(*this)) {
                    if (!MainCtrlUp(1)) break;
                }
            }
        }
    } else if (CoupledCtrl != 0 && ScndCtrlPos < SCPN) {
        // At the top the coupled secondary controller takes the step.
        ++ScndCtrlPos;
        Acted = true;
    }
    return Acted && PassControllerPositions(*this);
}

bool TMoverParameters::MainCtrlDown(std::uint8_t CtrlSpeed)
{
    if (MCPN == 0 || ActiveCab == 0 || MainCtrlPos == 0) return false;
    bool Acted = false;
    if (CoupledCtrl != 0 && ScndCtrlPos > 0) {
        // The secondary controller is always run down before the main one.
        --ScndCtrlPos;
        Acted = true;
    } else if (CtrlSpeed == 1) {
        --MainCtrlPos;
        if (EngineType == ElectricSeriesMotor && MainCtrlPos == 0) MainCtrlActualPos = 0;
        Acted = true;
    } else if (CtrlSpeed >= 2) {
        if (IsQuickStepEngine(EngineType)) {
            Acted = MainCtrlDown(1) && MainCtrlDown(static_cast<std::uint8_t>(CtrlSpeed - 1));
        } else if (EngineType == ElectricSeriesMotor) {
            // Leave a resistance-free position, then run down through the
            // resistance positions to the previous one without resistance.
            Acted = true;
            if (ResistanceFreeAt(*this)) MainCtrlDown(1);
            while (StartingResistanceAt(*this) && MainCtrlDown(1)) {}
        }
    }
    return Acted && PassControllerPositions(*this);
}

bool TMoverParameters::ScndCtrlUp(std::uint8_t CtrlSpeed)
{
    if (SCPN == 0 || ActiveCab == 0 || ScndCtrlPos >= SCPN || CoupledCtrl != 0) return false;
    if (CtrlSpeed == 1)
        ++ScndCtrlPos;
    else if (CtrlSpeed >= 2)
        ScndCtrlPos = SCPN;
    return PassControllerPositions(*this);
}

bool TMoverParameters::ScndCtrlDown(std::uint8_t CtrlSpeed)
{
    if (SCPN == 0 || ActiveCab == 0 || ScndCtrlPos == 0 || CoupledCtrl != 0) return false;
    if (CtrlSpeed == 1)
        --ScndCtrlPos;
    else if (CtrlSpeed >= 2)
        ScndCtrlPos = 0;
    return PassControllerPositions(*this);
}

bool TMoverParameters::DirectionForward()
{
    if (MCPN == 0 || Reverser >= 1 || MainCtrlPos != 0) return false;
    ++Reverser;
    PassCommandOn("Direction", Reverser, ActiveCab);
    return true;
}

bool TMoverParameters::DirectionBackward()
{
    if (MCPN == 0 || Reverser <= -1 || MainCtrlPos != 0) return false;
    --Reverser;
    PassCommandOn("Direction", Reverser, ActiveCab);
    return true;
}

bool TMoverParameters::SwitchMains(bool State)
{
    if (State == Mains || MCPN == 0) return false;
    // Closing needs both controllers at zero, the switch's rest time over
    // and a vehicle still on the rails.
    if (State && (MainCtrlPos != 0 || ScndCtrlPos != 0 || !(MainsTimer > SCDelay) ||
                  HasFlags(DamageFlag, dtrain_out)))
        return false;
    Mains = State;
    MainsTimer = 0.0;
    if (!State) ChangeFlag(SoundFlags, s_relay);
    PassCommandOn("MainSwitch", State ? 1 : 0, ActiveCab);
    return true;
}

bool TMoverParameters::SandOn()
{
    if (SandCap <= 0) return false;
    // Sanding can only start while there is sand left.
    SandFlag = SandFlag ? false : Sand > 0;
    return true;
}

bool TMoverParameters::BrakeLevelUp()
{
    if (BCPN == 0 || BrakeCtrlPos >= BCPN) return false;
    ++BrakeCtrlPos;
    ApplyBrakeStatusRule(*this, true);
    PassCommandOn("BrakeCtrl", BrakeCtrlPos, ActiveCab);
    return true;
}

bool TMoverParameters::BrakeLevelDown()
{
    // The handle of an Oerlikon valve has a position -1 below 0.
    const bool CanLower = BrakeCtrlPos > 0 || (BrakeType == OerlikonValve && BrakeCtrlPos == 0);
    if (BCPN == 0 || !CanLower) return false;
    --BrakeCtrlPos;
    if (EmergencyBrakeFlag) EmergencyBrakeSwitch(false);
    ApplyBrakeStatusRule(*this, false);
    // The directly coupled vehicles take the handle position; nothing goes
    // further along the train.
    for (std::uint8_t b = 1; b <= 2; ++b) {
        const TCoupler& C = Couplers[b];
        if (HasFlags(C.CouplerFlag, ctrain_controll) && C.NeighbourVehicle != nullptr)
            C.NeighbourVehicle->BrakeCtrlPos = BrakeCtrlPos;
    }
    return true;
}

bool TMoverParameters::LocalBrakeUp(std::uint8_t CtrlSpeed)
{
    if (LocalBrakePos >= LocalBrakeTop) return false;
    while (LocalBrakePos < LocalBrakeTop && CtrlSpeed > 0) {
        ++LocalBrakePos;
        --CtrlSpeed;
    }
    return true;
}

bool TMoverParameters::LocalBrakeDown(std::uint8_t CtrlSpeed)
{
    // One position down, whatever the step count.
    (void)CtrlSpeed;
    if (LocalBrakePos == 0) return false;
    --LocalBrakePos;
    return true;
}

bool TMoverParameters::EmergencyBrakeSwitch(bool Switch)
{
    if (BrakeSystem == NoBrakeSystem || (Switch && EmergencyBrakeFlag)) return false;
    EmergencyBrakeFlag = Switch;
    return true;
}

bool TMoverParameters::AntiSlipBrake()
{
    if (ASB != ManualAntiSlip) return false;
    if (0.2 * MaxBP > BrakePress) BrakePress = BrakePress + 0.08 * MaxBP;
    return true;
}

bool TMoverParameters::AntiSlipButton()
{
    const bool Sanded = SandOn();
    const bool Braked = AntiSlipBrake();
    return Sanded || Braked;
}

bool TMoverParameters::ReleaseBrakes()
{
    if (BCPN == 0 || HasFlags(BrakeStatus, b_dmg)) return false;
    return ChangeFlag(BrakeStatus, b_release);
}

bool TMoverParameters::ResetFuse()
{
    if (EngineType != ElectricSeriesMotor || !FuseFlag || MainCtrlActualPos != 0 || !Mains)
        return false;
    FuseFlag = false;
    ChangeFlag(SoundFlags, s_relay);
    ChangeFlag(SoundFlags, s_alarm);
    return true;
}

bool TMoverParameters::ToggleAutoRelay()
{
    if (AutoRelay != AutoRelayOptional) return false;
    AutoRelayFlag = !AutoRelayFlag;
    PassCommandOn("AutoRelaySwitch", AutoRelayFlag ? 1 : 0, ActiveCab);
    return true;
}

}  // namespace tormola
