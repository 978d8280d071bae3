// Pneumatic brakes and compressor: the main reservoir and its compressor, the
// brake cylinders, the brake pipe with the auxiliary reservoir, and the brake
// block force.
#include <cmath>
#include <limits>

#include "mover.h"

namespace tormola {

namespace {

constexpr double NoTarget = -1.0;  // a brake position that leaves the pressure alone

// Pressure in MPa of an amount of air (pressure x volume x 10) in a volume.
double PressureOf(double Air, double Volume)
{
    return Air / (10.0 * Volume);
}

// Delay of the valves for the brake's state: applied or not, and the
// vehicle's delay setting.
double ValveDelay(const TMoverParameters& V)
{
    return V.BDelay[1 + (V.BrakeStatus & b_on) + 2 * V.BrakeDelayFlag];
}

// The row of the train-brake handle's position; a position off the table
// reads an empty row.
const TBrakePosition& HandleRow(const TMoverParameters& V)
{
    return V.BrakePosTable[V.BrakeCtrlPos];
}

// The pipe's change in one step from the pipes of the coupled neighbours, at
// one vehicle's pipe volume per second of pressure difference; those stepped
// earlier in this tick show their new pressure already.
double NeighbourPipeInflow(const TMoverParameters& V, double dt)
{
    double FromNeighbours = 0.0;
    for (std::uint8_t n = 1; n <= 2; ++n) {
        const TCoupler& C = V.Couplers[n];
        if (HasFlags(C.CouplerFlag, ctrain_pneumatic) && C.NeighbourVehicle != nullptr)
            FromNeighbours += (C.NeighbourVehicle->PipePress - V.PipePress) * dt;
    }
    return FromNeighbours;
}

}  // namespace

double TMoverParameters::LocalBrakeRatio() const
{
    return LocalBrakePos / 10.0;
}

double TMoverParameters::PipeBrakeRatio() const
{
    if (DeltaPP > 0) return (HiPP - MaxReal(LoPP, MinReal(PipePress, HiPP))) / DeltaPP;
    return 0.0;
}

double TMoverParameters::AuxReservoirPressure() const
{
    if (BrakeCylVolume > 0) return PressureOf(AuxVolume, BrakeCylVolume);
    return 0.0;
}

void TMoverParameters::ChargeAuxReservoir()
{
    AuxVolume = 10.0 * PipePress * BrakeCylVolume;
    // Not a rounding below the pipe, which would draw on it.
    while (BrakeCylVolume > 0 && AuxReservoirPressure() < PipePress)
        AuxVolume = std::nextafter(AuxVolume, std::numeric_limits<double>::infinity());
}

bool TMoverParameters::RaiseBrakeCylinder(double Step, double Limit)
{
    bool Raised = false;
    if (BrakePress + Step < Limit) {
        BrakePress += Step;
        Raised = true;
    } else {
        BrakePress = Limit;
    }
    // With a switched electric brake the motors are not told about the air brake.
    if (DynamicBrakeType != SwitchDynamicBrake && BrakePress > 0.2 * MaxBP) BrakesApplied = true;
    return Raised;
}

bool TMoverParameters::LowerBrakeCylinder(double Step, double Limit)
{
    bool Lowered = false;
    if (BrakePress - Step > Limit) {
        BrakePress -= Step;
        Lowered = true;
    } else {
        BrakePress = Limit;
    }
    if (DynamicBrakeType != SwitchDynamicBrake && BrakePress < 0.1 * MaxBP) BrakesApplied = false;
    return Lowered;
}

void TMoverParameters::UpdateCompressor(double dt)
{
    if (Vv <= 0) return;
    if (!CompressorRunning && Compressor < MinCP && Mains && MainsTimer > SCDelay) {
        CompressorRunning = true;
        MainsTimer = 0.0;
    }
    if (Compressor > MaxCP || !Mains) CompressorRunning = false;
    // The delivery falls from twice the rate at empty to the rate at the
    // switch-off pressure; a compressor without a switch-off pressure
    // delivers nothing.
    if (CompressorRunning && MaxCP > 0)
        MainReservoirAir += dt * CompressorSpeed * (2.0 * MaxCP - Compressor) / MaxCP;
}

void TMoverParameters::UpdateBrakeCylinder(double dt)
{
    const TBrakePosition& Row = HandleRow(*this);
    dpLocalValve = 0.0;
    dpBrake = 0.0;
    if (MaxBP <= 0 || HasFlags(BrakeStatus, b_dmg)) return;

    if (LocalBrake == HydraulicBrake && BrakeStatus == 0) BrakePress = LocalBrakeRatio() * MaxBP;

    if (Row.Mode == ElectroPneumaticMode && Row.CylPressTarget != NoTarget) {
        // Electro-pneumatic: the cylinder is fed straight from the main
        // reservoir, through the valve and its delay.
        const double Target = MinReal(Row.CylPressTarget, Compressor);
        dpBrake = (Target - BrakePress) * Row.FlowRate * dt / (1.0 + ValveDelay(*this));
        if (dpBrake > 0) MainReservoirAir -= 10.0 * dpBrake * BrakeCylVolume;
        BrakePress += dpBrake;
    }
    if (Row.Mode == PneumaticMode) {
        // Pneumatic: the cylinder follows the stronger of the pipe and the
        // local brake, unless the releaser empties it.
        const double r = HasFlags(BrakeStatus, b_release)
                             ? 0.0
                             : MaxReal(LocalBrakeRatio(), PipeBrakeRatio());
        const double Target = r * MaxBP;
        if (Target > BrakePress && AuxVolume / (10.0 * BrakeCylVolume + 0.1) > MaxBP / 2.0) {
            dpBrake = Target * dt / 10.0;
            RaiseBrakeCylinder(dpBrake, Target);
        }
        if (Target < BrakePress) {
            dpBrake = (1.0 - r) * MaxBP * dt / 10.0;
            LowerBrakeCylinder(dpBrake, Target);
        }
    }
}

void TMoverParameters::UpdateBrakePipe(double dt)
{
    dpMainValve = 0.0;
    if (HiPP > 0) {
        if (BCPN > 0) {
            const TBrakePosition& Row = HandleRow(*this);
            if (Row.PipePressTarget != NoTarget) {
                const double Delay = ValveDelay(*this);
                const double Target = MinReal(Row.PipePressTarget, Compressor);
                dpMainValve = (Target - PipePress) * Row.FlowRate * dt / (1.0 + Delay);
                if (dpMainValve > 0) MainReservoirAir -= 10.0 * dpMainValve * BrakeCylVolume;
                PipePress += dpMainValve;
            }
        }
        if (EmergencyBrakeFlag) {
            dpMainValve = -10.0 * PipePress * dt;
            PipePress += dpMainValve;
            if (PipePress < 0) PipePress = 0.0;
        }
        // Air from the pipes of the coupled neighbours. With the fast pipe
        // the train's pipe pass exchanges it once every vehicle has made its
        // step; as first written it flows in here, vehicle by vehicle.
        const double FromNeighbours = Mends.FastBrakePipe ? 0.0 : NeighbourPipeInflow(*this, dt);
        dpPipe = FromNeighbours;
        // The auxiliary reservoir fills from the pipe while it is below it.
        double Charge = 0.0;
        const double AuxPress = AuxReservoirPressure();
        if (AuxPress < PipePress) {
            Charge = (PipePress - AuxPress) * dt;
            AuxVolume += 10.0 * Charge * BrakeCylVolume;
        }
        PipePress = PipePress + FromNeighbours - Charge;
        if (PipePress < 0) PipePress = 0.0;
    }
    if (MainReservoirAir < 0) MainReservoirAir = 0.0;
}

double TMoverParameters::CalcBrakeForce(const TTrackCondition& Condition)
{
    // The blocks of the powered axles, or of all axles of a vehicle without
    // powered ones (a small whole number, exact as a real).
    const int BrakedAxles = NPoweredAxles > 0 ? NPoweredAxles : NAxles;
    const double Blocks = NBpA * BrakedAxles;

    double K = 0.0;
    if (LocalBrake == ManualBrake)
        K = LocalBrakeRatio() * MBF;
    else if (LocalBrake == PneumaticBrake)
        K = Compressor < MaxBP ? LocalBrakeRatio() * MBF / 2.0 : 0.0;

    const bool CylinderActs = BrakePress > 0.05 * MaxBP;
    if (CylinderActs) {
        double Cylinder = BrakePress * BrakeCylForceFactor;
        // The Oerlikon valve brakes harder at speed.
        if (BrakeType == OerlikonValve && SpeedKmh > 50) Cylinder *= 1.5;
        K += Cylinder;
        // Force per block; a vehicle without brake blocks has none.
        K = Blocks != 0.0 ? BCN * K / Blocks : 0.0;
    }

    const double mu = (0.16 * K + 100.0) * 60.0 / ((0.8 * K + 100.0) * (3.0 * SpeedKmh + 100.0));
    BlockForce = mu * K * 1000.0;

    // Braking one axle harder than its share of the adhesion locks the wheels;
    // a vehicle without axles has no wheels to lock, and a standing one none
    // that turn (asked first: it is the cheaper question, and a train stands
    // for much of its time).
    if (NAxles > 0 && std::fabs(Velocity) > 0.001 &&
        NBpA * BlockForce > Adhesion(Condition.Friction) * Mass * g / NAxles)
        SlipFlag = true;

    if (LocalBrake == ManualBrake || !CylinderActs) return NBpA * BlockForce;
    return Blocks * BlockForce;
}

}  // namespace tormola
