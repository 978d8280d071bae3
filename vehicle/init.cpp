// InitVehicle: the defaults every vehicle gets before its file is read.
#include "mover.h"

namespace tormola {

namespace {

// The defaults of a power source that the file may leave out.
void ResetPowerSource(TPowerSource& Source)
{
    Source.MaxVoltage = 0.0;
    Source.MaxCurrent = 0.0;
    Source.IntR = 0.001;
    // With this type only PowerType is meaningful; members of other kinds, such as Cap and MinH,
    // are left as they are.
    Source.SourceType = NotDefined;
    Source.PowerType = NoPower;
    Source.GeneratorEngine = NoEngine;
    Source.CollectorsNo = 0;
    Source.PowerTrans = NoPower;
}

}  // namespace

// Assigns in place and returns the vehicle itself. Fields not assigned here, Mass, Dim and
// DamageFlag among them, keep what they hold, which on a new vehicle is zero.
TMoverParameters& TMoverParameters::InitVehicle(
    const TLocation& LocInitial, const TLocation& RotInitial, double VelInitial,
    const std::string& TypeNameInitial, const std::string& NameInitial, std::int32_t LoadInitial,
    const std::string& LoadTypeInitial, std::int32_t Cab)
{
    Loc = LocInitial;
    Rot = RotInitial;
    // VelInitial is signed and in km/h: -36 gives a Velocity of -10 m/s and a SpeedKmh of 36.
    Velocity = VelInitial / 3.6;
    SpeedKmh = VelInitial < 0 ? -VelInitial : VelInitial;
    TypeName = TypeNameInitial;
    Name = NameInitial;
    Load = LoadInitial;
    LoadType = LoadTypeInitial;
    ActiveCab = Cab;

    // Parameter defaults; the characteristics file may overwrite them.
    CategoryFlag = 1;
    EngineType = NoEngine;
    WheelDiameter = 1.0;
    Transmission = 1.0;
    BCM = 1.0;
    BCPN = 0;
    NBpA = 0;
    ASB = 0;
    AutoRelay = NoAutoRelay;
    DynamicBrakeType = NoDynamicBrake;
    BrakeSystem = NoBrakeSystem;
    BrakeType = OtherValve;
    PWR = 0.0;
    HeatingP = 0.0;
    LightP = 0.0;
    HiPP = 0.0;
    LoPP = 0.0;
    DeltaPP = 0.0;
    BCN = 0;
    BCR = 0.0;
    BCD = 0.0;
    MaxLoad = 0;
    LoadSpeed = 0.0;
    UnLoadSpeed = 0.0;
    LoadAccepted.clear();
    for (int i = 1; i <= 64; ++i) RList[i] = TResistorStep{};
    // Handle positions start at -1, so the loop does too; Mode is not touched.
    for (int i = -1; i <= 10; ++i) {
        BrakePosTable[i].PipePressTarget = 0.0;
        BrakePosTable[i].CylPressTarget = 0.0;
        BrakePosTable[i].FlowRate = 0.0;
    }
    for (int b = 1; b <= 2; ++b) {
        TCoupler& C = Couplers[b];
        C.CType = ctNone;
        C.kB = 1.0;
        C.kC = 1.0;
        C.DmaxB = 0.1;
        C.FmaxB = 1000.0;
        C.DmaxC = 0.1;
        C.FmaxC = 1000.0;
        // Running state of the coupler.
        C.CouplerFlag = 0;
        // Without a neighbour StepForces gives the coupler no force and HasRigidJoint is false, so
        // the vehicle moves as a group of one. Only this side's pointer is emptied.
        C.NeighbourVehicle = nullptr;
        C.Force = 0.0;
        C.CollisionPending = false;
    }
    ResetPowerSource(HeatingPowerSource);
    ResetPowerSource(AlterHeatingPowerSource);
    ResetPowerSource(LightPowerSource);
    ResetPowerSource(AlterLightPowerSource);

    // Controls and flags.
    BrakeCtrlPos = 0;
    BrakeStatus = 0;
    EmergencyBrakeFlag = false;
    BrakeDelayFlag = 0;
    Mains = false;
    MainCtrlPos = 0;
    ScndCtrlPos = 0;
    Reverser = 0;
    MainCtrlActualPos = 0;
    ScndCtrlActualPos = 0;
    SlipFlag = false;
    SlipDirection = 0;
    SandFlag = false;
    FuseFlag = false;
    ResistorsFlag = false;
    BrakesApplied = false;
    AlarmFlag = 0;
    SoundFlags = 0;

    // Running quantities.
    VentilatorRevs = 0.0;
    MotorRevs = 0.0;
    TotalCurrent = 0.0;
    MotorPower = 0.0;
    BrakePress = 0.0;
    Compressor = 0.0;
    dpBrake = 0.0;
    dpPipe = 0.0;
    dpMainValve = 0.0;
    dpLocalValve = 0.0;
    TractionForce = 0.0;
    FrictionForce = 0.0;
    BrakeForce = 0.0;
    NetForce = 0.0;
    OpposingForce = 0.0;
    DriveForce = 0.0;
    // Accelerate averages this with the new force over mass: from 0, a ratio of 1 m/s2 gives 0.5
    // in the first step.
    Acceleration = 0.0;
    LateralAcc = 0.0;
    MainsTimer = 0.0;
    RelayTimer = 0.0;
    Odometer = 0.0;
    LineVoltage = 0.0;
    // StepForces takes the motor voltage from Supply or LineVoltage, both zero here, so the motors
    // get no voltage until TakeTrack has stored a supply.
    Supply = TSupply{};
    LineCurrent = 0.0;

    // Track records until the first motion step brings the track's own.
    TrackGeometry = TTrackGeometry{0.0, 100.0, 0.0, 0.0};
    // Copies the TrackWidth held at this moment, zero on a new vehicle.
    TrackCondition.Gauge = TrackWidth;
    // The first force pass already uses this: at standstill Adhesion gives 0.15 * 100 / 50 = 0.3.
    TrackCondition.Friction = 0.15;
    TrackCondition.Categories = CategoryFlag;
    TrackCondition.Quality = 20;
    TrackCondition.Damage = 0;
    TrackCondition.SpeedLimit = 100.0;

    // An empty command text marks the slot as free, and StepEquipment then skips
    // RunPendingCommand.
    PendingCommand = TCommand{};
    LoadStatus = 0;
    LoadTimer = 0.0;
    return *this;
}

}  // namespace tormola
