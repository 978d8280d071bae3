// Electric traction: tractive force of Dumb and series-motor engines, the
// motor circuit with its protections, the relay that follows the controllers,
// the overload relay, the ammeters and the motor ventilators.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "mover.h"

namespace tormola {

namespace {

// Opens the main switch after a fault; the alarm sounds only when the switch
// was really closed before.
void OpenMainsOnFault(TMoverParameters& Vehicle)
{
    if (Vehicle.SwitchMains(false)) Vehicle.AlarmFlag = 1;
}

// Whole amperes of a current for the ammeter dial, kept inside the range of
// the reading so that a wild current cannot overflow the conversion.
std::int32_t WholeAmperes(double Current)
{
    const double Magnitude = std::fabs(Current);
    constexpr double Highest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    if (std::isnan(Magnitude)) return 0;
    if (Magnitude >= Highest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(Magnitude);
}

// Branch current of series motors with a saturating field: the root of
// U = I*R + E*I/(I + s) that has the sign of U, with s = sign(U)*Saturation
// and E the emf of the branch at its speed.
double SeriesMotorCurrent(double U, double R, double E, double Saturation)
{
    const double s = SignOf(U) * Saturation;
    const double b = s * R + E - U;
    const double Delta = b * b + 4.0 * U * s * R;
    if (U > 0) return (U - s * R - E + std::sqrt(Delta)) / (2.0 * R);
    return (U - s * R - E - std::sqrt(Delta)) / (2.0 * R);
}

}  // namespace

double TMoverParameters::LineVoltageAt(double BranchCurrent, double DrawnCurrent) const
{
    // The supply's voltage falls by its resistance times all the current
    // drawn; it cannot be pulled below 0.
    if (Mends.WholeCurrentDrop)
        return std::max(0.0, Supply.Voltage - Supply.Resistance * DrawnCurrent);
    // As first written: the drop of one branch's current, as if the supply
    // had a resistance of its voltage over 3000 A.
    return (1.0 - std::fabs(BranchCurrent) / 3000.0) * Supply.Voltage;
}

double TMoverParameters::SupplyShare(double Branches, double U) const
{
    // What one branch ampere takes off the voltage at the motors. No voltage
    // at the motors (the cab not occupied) means no line behind them.
    if (U == 0.0) return 0.0;
    if (Mends.WholeCurrentDrop) return Supply.Resistance * Branches;
    return std::fabs(U) / 3000.0;
}

bool TMoverParameters::RelayHeldByCircuit() const
{
    // The automatic relay steps on a current that has fallen; a current that
    // is missing for another cause (the fuse, a brake's traction interlock,
    // no voltage at the motors), or one that a slip has taken away, says
    // nothing about the resistance. A dynamic brake carries a current of its
    // own and steps by it.
    if (!Mends.RelayWaitsForCurrent || !AutoRelayFlag) return false;
    const bool Interlocked = BrakesApplied && DynamicBrakeType == NoDynamicBrake;
    return SlipFlag || FuseFlag || Interlocked || MotorVoltage == 0.0;
}

void TMoverParameters::TripFuse()
{
    if (FuseFlag) return;
    FuseFlag = true;
    AlarmFlag = 1;
    SoundFlags |= s_relay | s_alarm;
}

std::int32_t TMoverParameters::AmmeterReading(std::uint8_t AmmeterN) const
{
    if (PWR > 0.01) {
        const TResistorStep& Row = RList[MainCtrlActualPos];
        return Row.Branches >= AmmeterN ? WholeAmperes(MotorCurrent) : 0;
    }
    // An unpowered vehicle repeats the ammeter of a motor vehicle it is
    // control-coupled to; the rear coupling wins over the front one.
    std::int32_t Reading = 0;
    for (std::uint8_t n = 1; n <= 2; ++n) {
        const TCoupler& C = Couplers[n];
        if (HasFlags(C.CouplerFlag, ctrain_controll) && C.NeighbourVehicle != nullptr &&
            C.NeighbourVehicle->PWR > 0.01)
            Reading = C.NeighbourVehicle->AmmeterReading(AmmeterN);
    }
    return Reading;
}

double TMoverParameters::CalcMotorCurrent(double n, double U)
{
    const TResistorStep& Row = std::as_const(RList)[MainCtrlActualPos];
    const TMotorParams& M = std::as_const(MotorParamTable)[ScndCtrlActualPos];
    const double ns = Row.SeriesMotors;
    const double nb = Row.Branches;

    ResistorsFlag = Row.Resistance > 0.01 && !StartDelayFlag;
    const double R = ns * WindingRes + Row.Resistance + CircuitRes;

    double I = 0.0;
    double Drawn = 0.0;  // from the line; a dynamic brake draws nothing
    if (Row.Branches == 0 || FuseFlag || StartDelayFlag) {
        I = 0.0;
    } else if (R == 0.0) {
        // A circuit without any resistance has no defined current; it is
        // left without current instead of dividing by zero.
        I = 0.0;
    } else if (BrakesApplied) {
        // Dynamic braking: the motors feed their own field, the current
        // opposes the motion.
        I = DynamicBrakeType != NoDynamicBrake ? -M.EmfFactor * n / R : 0.0;
    } else if (!Mains) {
        I = 0.0;
    } else {
        // Series motor with a saturating field: U = I*R + E*I/(I + s).
        const double E = ns * M.EmfFactor * n;
        if (!Mends.SameTickCurrent) {
            I = SeriesMotorCurrent(U, R, E, M.EmfSatCurrent);
        } else {
            // U is the voltage at the motors with the line at no load, and the
            // line gives k volts less per branch ampere: the motors see
            // U - k*I. The current that the circuit carries at the voltage it
            // leaves itself is the root of the same equation with k added to
            // the circuit's resistance: exact to rounding, found in one
            // evaluation, with no iteration that could stop short.
            const double k = SupplyShare(nb, U);
            I = SeriesMotorCurrent(U, R + k, E, M.EmfSatCurrent);
            // A motor driven against the reverser adds its emf to the line and
            // can draw more than the line holds up: the line then collapses to
            // 0, which the voltage protection answers by opening the main
            // switch.
            const double Loaded = std::max(0.0, std::fabs(U) - k * std::fabs(I));
            U = SignOf(U) * Loaded;
            MotorVoltage = U;
        }
        Drawn = nb * std::fabs(I);
    }

    MotorCurrent = I;
    LineCurrent = Drawn;
    // U is the voltage across one branch of ns motors and I the branch
    // current, so the power drawn is that of nb branches. As first written
    // the series motors were counted once more (ns times the power drawn).
    MotorPower = Mends.MotorPowerOfBranches ? std::fabs(I) * nb * std::fabs(U)
                                            : std::fabs(I) * nb * ns * std::fabs(U);

    if (std::fabs(I) > 0) {
        if (Random->Chance(std::fabs(n), 1.1 * nmax, 0.01)) OpenMainsOnFault(*this);
        if (HasFlags(DamageFlag, dtrain_engine) &&
            Random->Chance(std::fabs(I), ImaxLo / 10.0, 0.01))
            OpenMainsOnFault(*this);
        if (Random->Chance(std::fabs(I), 2.0 * Imax, 0.01) ||
            Random->Chance(std::fabs(n), 1.11 * nmax, 0.01) ||
            Random->Chance(std::fabs(U / ns), 2.0 * Volt, 1.0)) {
            if (ChangeFlag(DamageFlag, dtrain_engine)) AlarmFlag = 1;
        }
    }
    return I;
}

double TMoverParameters::CalcMotorMoment(double I) const
{
    const TMotorParams& M = MotorParamTable[ScndCtrlActualPos];
    // An empty motor table (saturation current 0) would give 0/0 without
    // current; there is no moment then. Every other case keeps the formula,
    // down to the sign of a zero moment.
    if (I == 0.0 && M.MomentSatCurrent == 0.0) return 0.0;
    return M.MomentFactor * I * (1.0 - 1.0 / (std::fabs(I) / M.MomentSatCurrent + 1.0));
}

bool TMoverParameters::AutoRelayStep()
{
    if (!Mains) return false;
    bool Stepped = false;

    // The starting delay ends on the first position; this is no step of its own.
    if (StartDelayFlag && MainCtrlPos == 1 && MainCtrlActualPos == 1 && RelayTimer > IniCDelay) {
        StartDelayFlag = false;
        SoundFlags |= s_relay | s_alarm;
    }

    if (RelayTimer > SCDelay && !StartDelayFlag) {
        if (MainCtrlPos == 0) StartDelayFlag = true;
        // Steps down are never held back; steps up wait for a current.
        const bool MayStepUp = !RelayHeldByCircuit();

        const int p = MainCtrlActualPos;
        const TResistorStep& Row = std::as_const(RList)[p];
        const bool FieldStage = ((Row.Resistance == 0.0 && CoupledCtrl == 0) || p == RListSize) &&
                                (ScndCtrlActualPos > 0 || ScndCtrlPos > 0);
        if (FieldStage) {
            const bool ByHand = !AutoRelayFlag ||
                                std::as_const(MotorParamTable)[ScndCtrlActualPos].RelayByCurrent ==
                                    0;
            if (ByHand) {
                if (ScndCtrlActualPos < ScndCtrlPos && MayStepUp) {
                    ++ScndCtrlActualPos;
                    Stepped = true;
                } else if (ScndCtrlActualPos > ScndCtrlPos) {
                    --ScndCtrlActualPos;
                    Stepped = true;
                }
            } else if (ScndCtrlActualPos > ScndCtrlPos) {
                --ScndCtrlActualPos;
                Stepped = true;
            } else if (ScndCtrlPos > ScndCtrlActualPos && std::fabs(MotorCurrent) < Imin &&
                       MayStepUp) {
                ++ScndCtrlActualPos;
                Stepped = true;
            }
        } else {
            // The relay never leaves the resistor list: above its last row or
            // below row 0 there is nothing to engage.
            const bool CanUp = p < RListSize && RList.InRange(p + 1);
            const bool CanDown = p > 0;
            const bool ByHand = !AutoRelayFlag || Row.RelayByCurrent == 0;
            bool Up = false;
            bool Down = false;
            if (ByHand) {
                Up = Row.Position < MainCtrlPos;
                Down = Row.Position > MainCtrlPos;
            } else {
                Down = Row.Position > MainCtrlPos;
                const bool Wanted = Row.Position < MainCtrlPos ||
                                    (Row.Position == MainCtrlPos && p < RListSize &&
                                     std::as_const(RList)[p + 1].Position == MainCtrlPos);
                Up = !Down && Wanted && std::fabs(MotorCurrent) < Imin;
            }
            if (Up && CanUp && MayStepUp) {
                ++MainCtrlActualPos;
                Stepped = true;
            } else if (Down && CanDown) {
                --MainCtrlActualPos;
                Stepped = true;
            }
        }
    } else if (MainCtrlPos > 1 && MainCtrlActualPos > 0 && StartDelayFlag) {
        // The controller was moved on during the starting delay: drop back.
        MainCtrlActualPos = 0;
        Stepped = true;
    } else if (MainCtrlPos == 1 && MainCtrlActualPos == 0) {
        // Engaging the first row is no step of its own.
        MainCtrlActualPos = 1;
    }

    if (Stepped) RelayTimer = 0.0;
    return Stepped;
}

double TMoverParameters::CalcTractionForce(double dt)
{
    if (Reverser != 0) {
        if (EngineType == Dumb) {
            const double pf = (MainCtrlPos + ScndCtrlPos) / (MCPN + SCPN + 0.01);
            if (Mains && ActiveCab != 0) {
                double F = pf * Ftmax;
                // At standstill the power limit does not apply; a speed that
                // shows no velocity is treated the same.
                if (SpeedKmh > 0 && Velocity != 0.0)
                    F = pf * MinReal(Ftmax, 1000.0 * PWR / std::fabs(Velocity));
                TractionForce = Reverser * F * ActiveCab;
            } else {
                TractionForce = 0.0;
            }
            MotorPower = 1000.0 * PWR * pf;
        } else if (EngineType == ElectricSeriesMotor) {
            MotorRevs = Transmission * WheelRevs;
            const double I = CalcMotorCurrent(MotorRevs, MotorVoltage);
            MotorMoment = CalcMotorMoment(I);

            if (std::fabs(MotorCurrent) > Imax) TripFuse();

            const double SupplyMax = EnginePowerSource.MaxVoltage;
            if (std::fabs(MotorVoltage) < SupplyMax / 2.0 ||
                std::fabs(MotorVoltage) > 2.0 * SupplyMax)
                OpenMainsOnFault(*this);

            const TResistorStep& Row = std::as_const(RList)[MainCtrlActualPos];
            TotalCurrent = Row.Branches * MotorCurrent;
            WheelMoment = MotorMoment * Transmission;
            // Without a wheel size there is no lever for the moment.
            AxleForce = WheelDiameter != 0.0 ? WheelMoment * 2.0 / WheelDiameter : 0.0;
            TractionForce = NPoweredAxles * AxleForce;

            const double Current = std::fabs(MotorCurrent);
            if (RVent == 1) {
                VentilatorRevs += (RVentnmax - VentilatorRevs) * 0.8 * dt;
            } else if (RVent == 2) {
                if (Current > 50 && Row.Resistance > RVentCutOff) {
                    // The speed follows the load of the motors; without a
                    // rated current there is no load to follow.
                    const double Rated = Row.Branches * static_cast<double>(Imax);
                    if (Rated != 0.0)
                        VentilatorRevs += (RVentnmax * Current / Rated - VentilatorRevs) * 0.8 * dt;
                } else {
                    VentilatorRevs = VentilatorRevs * (1.0 - 0.8 * dt);
                    if (VentilatorRevs < 0.1) VentilatorRevs = 0.0;
                }
            }
        }
    }
    return PWR > 0.1 ? TractionForce : 0.0;
}

}  // namespace tormola
