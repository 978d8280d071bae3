// Motion step: the force pass (traction, brakes, slip, couplers, resistance,
// slope) and the motion pass (integration, derailment, collisions, motion of
// rigidly joined vehicles, then the pending command, relay, air and sand).
#include <cmath>
#include <cstdlib>

#include "mover.h"

namespace tormola {

namespace {

// Below this difference the wheel's surface speed and the vehicle's speed are
// taken as equal. On the tick a slip starts, the wheel turns at exactly the
// rolling speed just worked out from the speed, and what is left of the
// difference is rounding, whose sign must not choose the slip's direction.
constexpr double SurfaceSpeedDeadBand = 1e-9;  // m/s

// Which side of the vehicle's speed the wheel's surface speed is on at Revs:
// +1 faster (spinning), -1 slower (sliding), 0 rolling. As first written any
// difference, rounding included, chose a side.
int SurfaceSpeedSide(const TMoverParameters& V, double Revs)
{
    const double Difference = Pi * Revs * V.WheelDiameter - V.Velocity;
    if (!V.Mends.SlipDirectionDeadBand) return SignOf(Difference);
    return std::fabs(Difference) < SurfaceSpeedDeadBand ? 0 : SignOf(Difference);
}

// Coupler types that join two vehicles rigidly: both move as one body.
bool IsRigidType(std::uint8_t Type)
{
    return Type == ctArticulated || Type == ctBare;
}

// A coupler that joins its vehicle rigidly to the neighbour.
bool IsRigidJoint(const TCoupler& C)
{
    return IsRigidType(C.CType) && C.NeighbourVehicle != nullptr;
}

// Sums a quantity over Vehicle and the rigidly joined vehicles on Side (0 both
// ways, 1 through coupler 1, 2 through coupler 2). Each way recurses with its
// own side, so it walks outwards along the chain, and the sum is built as
// own + (sum through coupler 1) + (sum through coupler 2). A chain that closes
// into a ring leads back to Start; the walk ends there (Closed is set) and the
// other way is not walked again, so no vehicle is counted twice.
template <typename Quantity>
double GroupSum(const TMoverParameters& Vehicle, std::uint8_t Side, Quantity Of,
                const TMoverParameters& Start, bool& Closed)
{
    double Sum = Of(Vehicle);
    for (std::uint8_t Way = 1; Way <= 2 && !Closed; ++Way) {
        if (Side != 0 && Side != Way) continue;
        const TCoupler& C = Vehicle.Couplers[Way];
        if (!IsRigidJoint(C)) continue;
        if (C.NeighbourVehicle == &Start) {
            Closed = true;
            break;
        }
        Sum += GroupSum(*C.NeighbourVehicle, Way, Of, Start, Closed);
    }
    return Sum;
}

template <typename Quantity>
double GroupSum(const TMoverParameters& Start, std::uint8_t Side, Quantity Of)
{
    bool Closed = false;
    return GroupSum(Start, Side, Of, Start, Closed);
}

}  // namespace

double TMoverParameters::Adhesion(double Friction) const
{
    double a = Friction * (SpeedKmh + 100.0) / (SpeedKmh + 50.0);
    if (SandFlag) a *= 1.8;
    return a;
}

double TMoverParameters::MotionResistance()
{
    const double k = HasFlags(DamageFlag, dtrain_wheelwear) ? 8.0 : 0.0;
    double c1 = BearingType == 1 ? k / 200.0 + 0.015 : k / 200.0 + 0.05;
    if (NPoweredAxles > 0) c1 = 1.5 * c1;
    const double c0 = std::fabs(Velocity) < 0.01 ? k / 2.0 + 2.5 : k / 4.0 + 2.0;
    const double V2 = Velocity * Velocity;
    FrictionForce = (V2 * c1 / 10.0 + c0) * g * Mass / 1000.0 + V2 * Cx * Dim.Width * Dim.Height;
    return FrictionForce;
}

double TMoverParameters::WheelRevolutions()
{
    // Rolling speed of the wheels; a vehicle without a wheel size has none.
    const double n = WheelDiameter != 0.0 ? Velocity / (Pi * WheelDiameter) : 0.0;
    // The wheels have caught the rail again once they turn at rolling speed,
    // or once their surface speed has reached or crossed the vehicle's speed
    // since the slip step: with a 20 ms step a wheel can pass through the
    // rolling speed without ever landing near it. As first written only the
    // first held.
    const bool Crossed = Mends.SlipCatchesOnCrossing && SlipDirection != 0 &&
                         SurfaceSpeedSide(*this, WheelRevs) != SlipDirection;
    if (SlipFlag && (std::fabs(n - WheelRevs) < 0.1 || Crossed)) SlipFlag = false;
    return SlipFlag ? WheelRevs : n;
}

double TMoverParameters::WheelSpinStep(double F, double dt, double Revs) const
{
    if (Revs == 0.0 && SignOf(Velocity) * F < 0) return 0.0;
    // Without an axle inertia the wheel speed has no defined change.
    const double e = AIM != 0.0 ? F * WheelDiameter / (2.0 * AIM) : 0.0;
    const double r = Revs + e * dt;
    // A wheel is stopped rather than driven through zero against its turning.
    if (r * Revs > 0 || e * Revs >= 0) return r;
    return 0.0;
}

double TMoverParameters::GroupForce(std::uint8_t Side) const
{
    return GroupSum(*this, Side, [](const TMoverParameters& V) { return V.NetForce; });
}

double TMoverParameters::GroupMass(std::uint8_t Side) const
{
    return GroupSum(*this, Side, [](const TMoverParameters& V) { return V.Mass; });
}

bool TMoverParameters::HasRigidJoint() const
{
    return IsRigidJoint(Couplers[1]) || IsRigidJoint(Couplers[2]);
}

void TMoverParameters::ShareMotion(std::uint8_t Side, double Distance, double Vel, double LatAcc,
                                   double Acc)
{
    for (std::uint8_t Way = 1; Way <= 2; ++Way) {
        if (Side != 0 && Side != Way) continue;
        TMoverParameters* Vehicle = this;
        while (IsRigidJoint(Vehicle->Couplers[Way])) {
            TMoverParameters* Next = Vehicle->Couplers[Way].NeighbourVehicle;
            // Vehicles that have moved already keep their own motion.
            if (Next == this || Next->StepDistance != 0.0) break;
            Next->Acceleration = Acc;
            Next->LateralAcc = LatAcc;
            Next->Velocity = Vel;
            Next->StepDistance = Distance;
            Vehicle = Next;
        }
    }
}

void TMoverParameters::StepForces(double dt)
{
    MainsTimer += dt;
    if (EngineType == ElectricSeriesMotor) RelayTimer += dt;

    SpeedKmh = std::fabs(Velocity) * 3.6;
    WheelRevs = WheelRevolutions();

    // With the current and the voltage of the same tick the motors start from
    // the line's voltage at no load, and the circuit's solve lowers it by the
    // current it draws; as first written they see the line as the last tick
    // left it.
    const double LineBeforeCurrent = Mends.SameTickCurrent ? Supply.Voltage : LineVoltage;
    if (Mains && std::abs(ActiveCab) < 2)
        MotorVoltage = Reverser * LineBeforeCurrent * ActiveCab;
    else
        MotorVoltage = 0.0;

    // The forces are summed here and stored once at the end: nothing that runs
    // in between reads them from the record.
    double Drive = PWR > 0 ? CalcTractionForce(dt) : 0.0;
    double Brake = CalcBrakeForce(TrackCondition);

    // Speed and sand are fixed for the rest of the pass, and so is the adhesion.
    const double Adh = Adhesion(TrackCondition.Friction);
    if (MaxReal(Brake, std::fabs(Drive)) > Adh * Mass * g) SlipFlag = true;

    if (SlipFlag) {
        // Force on one axle; a vehicle without axles has no wheel to drive.
        const double a = NAxles > 0 ? (Drive - SignOf(Velocity) * Brake) / NAxles : 0.0;
        // The rail brakes a spinning wheel (and drives a sliding one) with the
        // same sliding force it takes from the wheel; as first written that
        // force lacked its 9.81.
        const int s = SurfaceSpeedSide(*this, WheelRevs);
        const double RailForce = Mends.SlipRailForceWithGravity ? Adh * Mass * g / 2.0
                                                                : Adh * Mass / 2.0;
        WheelRevs = WheelSpinStep(a - s * RailForce, dt, WheelRevs);
        // The side the slip is on: the side it was driven from, or, on the
        // tick it starts at rolling speed, the side the wheel went to.
        SlipDirection = static_cast<std::int8_t>(s != 0 ? s : SurfaceSpeedSide(*this, WheelRevs));
        Drive = SignOf(Drive) * Adh * Mass * g / 2.0;
        Brake = MinReal(Adh * Mass * g / 2.0, Brake);
    }

    // A coupler with a neighbour carries a force (the force law itself knows
    // about buffers without a coupling); rigid joints carry none.
    for (std::uint8_t n = 1; n <= 2; ++n) {
        TCoupler& C = Couplers[n];
        if (C.NeighbourVehicle != nullptr && !IsRigidType(C.CType)) {
            const double F = CouplerForce(n, dt);
            C.Force = F;
            Drive += F;
        } else {
            C.Force = 0.0;
        }
    }

    const double Opposing = Brake + MotionResistance();
    // Slope component; a track piece without length has no slope.
    if (TrackGeometry.Length != 0.0)
        Drive += Mass * g * TrackGeometry.HeightDiff / TrackGeometry.Length;
    BrakeForce = Brake;
    DriveForce = Drive;
    OpposingForce = Opposing;
    NetForce = Drive - SignOf(Velocity) * Opposing;
}

double TMoverParameters::StepMotion(const TTrackGeometry& Geometry,
                                    const TTrackCondition& Condition, double dt,
                                    const TSupply& GivenSupply, const TLocation& NewLoc,
                                    TLocation& NewRot)
{
    // A derailed vehicle keeps the track it left.
    if (!HasFlags(DamageFlag, dtrain_out)) TakeTrack(Geometry, Condition, GivenSupply);

    Loc = NewLoc;
    Rot = NewRot;
    NewRot = TLocation{};

    // A vehicle that a rigidly joined neighbour has moved already in this tick
    // takes the shared motion as it is.
    if (StepDistance == 0.0) MoveOwnGroup(Geometry, Condition, dt);

    const double Moved = StepDistance;
    Odometer += StepDistance / 1000.0;
    StepDistance = 0.0;

    StepEquipment(dt);
    return Moved;
}

void TMoverParameters::TakeTrack(const TTrackGeometry& Geometry, const TTrackCondition& Condition,
                                 const TSupply& GivenSupply)
{
    TrackGeometry = Geometry;
    TrackCondition = Condition;
    Supply = GivenSupply;
    LineVoltage = LineVoltageAt(MotorCurrent, LineCurrent);
}

void TMoverParameters::MoveOwnGroup(const TTrackGeometry& Geometry,
                                    const TTrackCondition& Condition, double dt)
{
    const double V0 = Velocity;
    const double A0 = Acceleration;

    const bool Rigid = HasRigidJoint();
    Accelerate(Geometry, V0, A0, Rigid);
    CheckDerailment(Condition);
    Integrate(V0, A0, dt);

    // A collision may have broken a coupling.
    if (ResolveCollisions(dt) ? HasRigidJoint() : Rigid)
        ShareMotion(0, StepDistance, Velocity, LateralAcc, Acceleration);
}

void TMoverParameters::Accelerate(const TTrackGeometry& Geometry, double V0, double A0, bool Rigid)
{
    // A vehicle on its own is a group of one: its own force and mass.
    const double Mass0 = Rigid ? GroupMass(0) : Mass;
    const double Force0 = Rigid ? GroupForce(0) : NetForce;
    Acceleration = (A0 + (Mass0 != 0.0 ? Force0 / Mass0 : 0.0)) / 2.0;
    if (HasFlags(DamageFlag, dtrain_out)) Acceleration = -SignOf(V0) * g * Random->Draw();

    // Cant term; without a track width the cant tilts nothing.
    const double CantAcc = TrackWidth != 0.0 ? g * Geometry.Cant / TrackWidth : 0.0;
    if (std::fabs(Geometry.Radius) > 0.01)
        LateralAcc = V0 * V0 / Geometry.Radius + CantAcc;
    else
        LateralAcc = CantAcc;
}

void TMoverParameters::Derail()
{
    if (ChangeFlag(DamageFlag, dtrain_out)) {
        AlarmFlag = 1;
        Mains = false;
    }
}

void TMoverParameters::CheckDerailment(const TTrackCondition& Condition)
{
    // Overturning; a vehicle without a height cannot tip over.
    const double TipValue = (LateralAcc / g) * ((Condition.Damage & 4) + 2) / 2.0;
    const bool Overturned = Dim.Height != 0.0 &&
                            Random->Chance(TipValue, TrackWidth / Dim.Height, 1.0);
    if (Overturned || HasFlags(Condition.Damage, dtrain_out)) {
        Derail();
        TrackGeometry.Radius = 0.0;
    }
    // Gauge against the wheel sets of a train.
    if (CategoryFlag == 1 &&
        Random->Chance(std::fabs(Condition.Gauge - TrackWidth), TrackWidth / 10.0, 1.0)) {
        Derail();
        TrackGeometry.Radius = 0.0;
    }
    // A track not meant for this kind of vehicle.
    if (!HasFlags(TrackCondition.Categories, CategoryFlag)) Derail();
}

void TMoverParameters::Integrate(double V0, double A0, double dt)
{
    Velocity = V0 + (3.0 * Acceleration - A0) * dt / 2.0;
    if (HasFlags(DamageFlag, dtrain_out) && SpeedKmh < 1) {
        Velocity = 0.0;
        Acceleration = 0.0;
    }
    // Static friction: brakes and resistance hold a vehicle that stood or
    // has just come to a stop.
    if (Velocity * V0 <= 0 && std::fabs(OpposingForce) > std::fabs(DriveForce)) {
        Velocity = 0.0;
        Acceleration = 0.0;
    }
    StepDistance = (3.0 * Velocity - V0) * dt / 2.0;
}

bool TMoverParameters::ResolveCollisions(double dt)
{
    bool Collided = false;
    for (std::uint8_t n = 1; n <= 2; ++n) {
        if (Couplers[n].CollisionPending) {
            CouplerCollision(n, dt);
            Collided = true;
        }
    }
    Couplers[1].Force = 0.0;
    Couplers[2].Force = 0.0;
    return Collided;
}

void TMoverParameters::StepEquipment(double dt)
{
    // Loading and unloading go on with the time that passes; as first
    // written nothing advanced the timer, and no load ever changed.
    if (Mends.LoadTimerAdvances) LoadTimer += dt;
    // Most slots are empty most of the time; that needs no call.
    if (!PendingCommand.Command.empty()) RunPendingCommand();

    if (EngineType == ElectricSeriesMotor && AutoRelayStep()) SoundFlags |= s_relay;

    if (Vv > 0) {
        Compressor = MainReservoirAir / (10.0 * Vv);
    } else {
        Compressor = 0.0;
        CompressorRunning = false;
    }
    UpdateCompressor(dt);
    UpdateBrakeCylinder(dt);
    UpdateBrakePipe(dt);

    if (SandFlag) {
        if (Sand > 0) {
            Sand -= NPoweredAxles * 0.2 * dt;
        } else {
            SandFlag = false;
            Sand = 0.0;
        }
    }
}

}  // namespace tormola
