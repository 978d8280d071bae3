// TMoverParameters: one rail vehicle, the parameters read from its
// characteristics file and its whole running state, with the record types it
// is made of. The behaviour is split by concern over the source files of this
// folder (init, chk_reader, check, controls, commands, couplers, brakes,
// traction, motion).
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "mctools.h"
#include "mends.h"

namespace tormola {

// The constants of the model.
inline constexpr double g = 9.81;  // m/s2, gravity
inline constexpr double Pi = std::numbers::pi;

// An array indexed Lo..Hi, as the record's tables are numbered. An index
// outside the range reaches a spare element that is emptied on every such
// access, so a bad position in a file or a command can never touch memory
// outside the table: reads see an empty row, writes are lost.
template <typename T, int Lo, int Hi>
class TIndexedArray {
public:
    static constexpr int Low = Lo;
    static constexpr int High = Hi;
    static constexpr bool InRange(int Index) { return Index >= Lo && Index <= Hi; }

    T& operator[](int Index)
    {
        if (InRange(Index)) return Items[static_cast<std::size_t>(Index - Lo)];
        Spare = T{};
        return Spare;
    }
    const T& operator[](int Index) const
    {
        if (InRange(Index)) return Items[static_cast<std::size_t>(Index - Lo)];
        return Empty;
    }

private:
    std::array<T, static_cast<std::size_t>(Hi - Lo + 1)> Items{};
    T Spare{};
    static inline const T Empty{};
};

// ---------------------------------------------------------------------------
// Enumerations (stored in byte fields; the names are the file's keywords).

enum TEngineType : std::uint8_t {
    NoEngine = 0,
    Dumb = 1,
    WheelsDriven = 2,
    ElectricSeriesMotor = 3,
    DieselEngine = 4,
    SteamEngine = 5,
};

enum TPowerSourceType : std::uint8_t {
    NotDefined = 0,
    InternalSource = 1,
    Transducer = 2,
    Generator = 3,
    Accumulator = 4,
    CurrentCollector = 5,
    PowerCable = 6,
    Heater = 7,
};

enum TPowerKind : std::uint8_t {
    NoPower = 0,
    BioPower = 1,
    MechPower = 2,
    ElectricPower = 3,
    SteamPower = 4,
};

// Brake valve (BrakeType).
enum TBrakeType : std::uint8_t {
    OtherValve = 0,
    WeLuValve = 1,
    KnorrValve = 2,
    OerlikonValve = 3,
};

// Brake system (BrakeSystem).
enum TBrakeSystem : std::uint8_t {
    NoBrakeSystem = 0,
    PneumaticSystem = 1,
    ElectroPneumaticSystem = 2,
};

// How a train-brake handle position acts (TBrakePosition::Mode).
enum TBrakeMode : std::uint8_t {
    NoBrakeMode = 0,
    PneumaticMode = 1,
    ElectroPneumaticMode = 2,
};

// Local brake (LocalBrake).
enum TLocalBrake : std::uint8_t {
    NoLocalBrake = 0,
    ManualBrake = 1,
    PneumaticBrake = 2,
    HydraulicBrake = 3,
};

// Automatic relay (AutoRelay): Yes is always automatic, Optional switchable.
enum TAutoRelay : std::uint8_t {
    NoAutoRelay = 0,
    AutoRelayAlways = 1,
    AutoRelayOptional = 2,
};

// Electric brake (DynamicBrakeType).
enum TDynamicBrakeType : std::uint8_t {
    NoDynamicBrake = 0,
    SwitchDynamicBrake = 1,
    ReversalDynamicBrake = 2,
    AutomaticDynamicBrake = 3,
};

// Coupler types (TCoupler::CType).
enum TCouplerType : std::uint8_t {
    ctNone = 0,
    ctArticulated = 1,
    ctBare = 2,
    ctChain = 3,
    ctScrew = 4,
    ctAutomatic = 5,
};

// Bits of TCoupler::CouplerFlag.
constexpr std::uint8_t ctrain_coupler = 1;    // mechanical coupling
constexpr std::uint8_t ctrain_pneumatic = 2;  // brake pipe joined
constexpr std::uint8_t ctrain_controll = 4;   // control connection

// Bits of DamageFlag read or written by the model.
constexpr std::uint8_t dtrain_wheelwear = 4;  // raises running resistance
constexpr std::uint8_t dtrain_coupling = 8;   // coupling broken
constexpr std::uint8_t dtrain_engine = 32;    // motors damaged
constexpr std::uint8_t dtrain_out = 128;      // derailed

// Bits of BrakeStatus.
constexpr std::uint8_t b_on = 1;       // train brake applied by the handle
constexpr std::uint8_t b_dmg = 2;      // brake blocked
constexpr std::uint8_t b_release = 4;  // releaser operated

// Bits of SoundFlags.
constexpr std::uint8_t s_alarm = 1;
constexpr std::uint8_t s_relay = 16;

// ---------------------------------------------------------------------------
// Small records.

struct TLocation {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

struct TPowerSource {
    double MaxVoltage = 0.0;  // V
    double MaxCurrent = 0.0;  // A
    double IntR = 0.0;        // ohm
    std::uint8_t SourceType = NotDefined;
    // Kind-dependent members; only those of SourceType are meaningful.
    std::uint8_t PowerType = NoPower;          // NotDefined
    std::uint8_t GeneratorEngine = NoEngine;   // Generator
    std::uint8_t CollectorsNo = 0;             // CurrentCollector
    std::uint8_t PowerTrans = NoPower;         // PowerCable
    double TransducerInputV = 0.0;             // Transducer, V
    double Cap = 0.0;                          // Accumulator
    double MinH = 0.0;                         // CurrentCollector, m
    double SteamPress = 0.0;                   // PowerCable
    std::uint8_t RechargeSource = NotDefined;  // Accumulator
    double MaxH = 0.0;                         // CurrentCollector, m
    double CSW = 0.0;                          // CurrentCollector
};

struct TDimensions {
    double Width = 0.0;   // m
    double Length = 0.0;  // m
    double Height = 0.0;  // m
};

struct TBrakePosition {
    double PipePressTarget = 0.0;  // MPa; -1 = no pneumatic action
    double CylPressTarget = 0.0;   // MPa; -1 = no action
    double FlowRate = 0.0;
    std::uint8_t Mode = 0;  // TBrakeMode
};

struct TResistorStep {
    std::uint8_t Position = 0;      // main controller position served
    double Resistance = 0.0;        // ohm; 0 = no starting resistance
    std::uint8_t Branches = 0;      // parallel branches; 0 = disconnected
    std::uint8_t SeriesMotors = 0;  // motors in series per branch
    std::uint8_t RelayByCurrent = 0;
};

struct TMotorParams {
    double MomentFactor = 0.0;
    double MomentSatCurrent = 0.0;
    double EmfFactor = 0.0;
    double EmfSatCurrent = 0.0;
    std::uint8_t RelayByCurrent = 0;
};

class TMoverParameters;

struct TCoupler {
    double kB = 0.0;  // N/m
    double kC = 0.0;  // N/m
    double beta = 0.0;
    double DmaxB = 0.0;  // m
    double FmaxB = 0.0;  // N
    double DmaxC = 0.0;  // m
    double FmaxC = 0.0;  // N
    std::uint8_t CType = ctNone;
    std::uint8_t CouplerFlag = 0;
    // The neighbouring vehicle, not owned; either side may empty it.
    TMoverParameters* NeighbourVehicle = nullptr;
    double Force = 0.0;  // N, positive towards coupler 1's side
    double CDist = 0.0;  // m
    bool CollisionPending = false;
};

struct TCommand {
    std::string Command;
    double Value1 = 0.0;
    double Value2 = 0.0;
    TLocation Location;
};

struct TTrackGeometry {
    double Radius = 0.0;      // m, signed; |R| <= 0.01 is straight
    double Length = 0.0;      // m, > 0
    double HeightDiff = 0.0;  // m over Length
    double Cant = 0.0;        // m
};

struct TTrackCondition {
    double Gauge = 0.0;  // m
    double Friction = 0.0;
    std::uint8_t Categories = 0;
    std::uint8_t Quality = 0;
    std::uint8_t Damage = 0;
    double SpeedLimit = 0.0;  // km/h
};

struct TSupply {
    double Voltage = 0.0;     // V, at no load
    double Resistance = 0.0;  // ohm, of the supply up to the vehicle (substation and line)
};

// Error codes of our own for files the tables cannot hold or read (the
// reader's other codes are its documented ones).
constexpr std::int32_t peBadTableNumber = -20;   // a table number that is no number
constexpr std::int32_t peBrakePosRange = -21;    // brake position outside -1..10
constexpr std::int32_t peTooManyBrakePos = -22;  // BCPN above 10
constexpr std::int32_t peTooManyScndPos = -23;   // SCPN above 8
constexpr std::int32_t peValueOutOfRange =
    -24;  // a whole number beyond its field (0..255 for counts)
constexpr std::int32_t peNegativeValue =
    -25;  // a negative stiffness, damping, rating or table value

// Where a characteristics file went wrong, so that a linter can tell the
// modeller what to fix. The bench shows only the code the read ended with
// and the lines it read.
struct TLoadDiagnostic {
    std::string Key;        // key, marker or table that failed ("M=", "RList:")
    std::int32_t Line = 0;  // line of the file where reading stopped
    std::string Message;    // one sentence for the modeller
    std::int32_t Code = 0;  // the code of this failure
    // Where the failed key stands in its line; npos for an absent key or a
    // failure that is no key's. Of several bad keys of a line the first
    // one in the line is reported.
    std::size_t Column = std::string::npos;
    // How the read ended: its code (0 after a read that did not fail on one;
    // a later misnumbered row of the motor table may set it again without
    // describing itself anew) and the lines it read.
    std::int32_t EndCode = 0;
    std::int32_t LinesRead = 0;
    // Where in the file the failure stands (the failed key, the table's
    // number, or the line being read); npos when the file never opened.
    std::size_t Offset = std::string::npos;
};

// ---------------------------------------------------------------------------
// Helpers (free functions).

std::uint8_t PoweredAxleCount(const std::string& AxleArrangement);
std::uint8_t UnpoweredAxleCount(const std::string& AxleArrangement);
TEngineType EngineTypeOf(const std::string& Text);
TPowerSourceType PowerSourceTypeOf(const std::string& Text);

// The gap between two vehicles: the distance of their centres less both
// half lengths. The force pass asks it for every joint of the train, so it
// is defined here, where it inlines.
inline double Distance(const TLocation& Loc1, const TLocation& Loc2, const TDimensions& Dim1,
                       const TDimensions& Dim2)
{
    const double dX = Loc2.X - Loc1.X;
    const double dY = Loc1.Y - Loc2.Y;
    return std::sqrt(dX * dX + dY * dY) - Dim2.Length / 2 - Dim1.Length / 2;
}
std::uint8_t FacingCouplerNr(std::uint8_t CouplerN, std::uint8_t Default);
double CouplerSign(std::uint8_t CouplerN);
double CollisionVelocities(double& V1, double& V2, bool Uncoupled, double M1, double M2, double k);

// ---------------------------------------------------------------------------

// One rail vehicle: its parameters, read from its characteristics file, and
// its running state. Units are those of the model (m, s, kg, N, V, A, ohm,
// MPa; speeds in m/s unless the name says km/h); an amount of air is stored
// as pressure x volume x 10. Every field starts as zero, false or empty;
// InitVehicle (init.cpp) is the one place that sets the defaults a vehicle
// starts from before its file is read.
class TMoverParameters {
public:
    // Which mends of the model act on this vehicle (the bench sets them).
    TModelMends Mends;
    // The random source the vehicle draws from: the bench gives every
    // vehicle of its train the train's one source; a vehicle alone has its
    // own.
    std::shared_ptr<TRandomSource> Random = std::make_shared<TRandomSource>();

    // -- parameters (characteristics file) --
    std::string ChkFileName;        // full name of the characteristics file read
    std::uint8_t CategoryFlag = 0;  // category bit: 1 train, 2 auto, 4 ship
    std::string TypeName;           // vehicle type: the stem of the characteristics file name
    TEngineType EngineType = NoEngine;
    TPowerSource EnginePowerSource;        // its MaxVoltage limits the motor voltage
    TPowerSource SystemPowerSource;        // supply of the vehicle's own systems (read, not used)
    TPowerSource HeatingPowerSource;       // (read, not used)
    TPowerSource AlterHeatingPowerSource;  // (read, not used)
    TPowerSource LightPowerSource;         // (read, not used)
    TPowerSource AlterLightPowerSource;    // (read, not used)
    double Vmax = 0.0;                     // m/s
    double Mass = 0.0;                     // kg
    double PWR = 0.0;                      // kW
    double HeatingP = 0.0;                 // heating power (read, not used)
    double LightP = 0.0;                   // lighting power (read, not used)
    TDimensions Dim;                       // Width, Length, Height
    double Cx = 0.0;             // air drag: N per (m/s)^2 and m^2 of front (Width x Height)
    double WheelDiameter = 0.0;  // m
    double TrackWidth = 0.0;     // m, track width of the wheel sets
    // Axle inertia: a force F at the wheel rim changes WheelRevs by
    // F * WheelDiameter / (2 AIM) rev/s each second.
    double AIM = 0.0;
    std::string AxleArrangement;                          // axle arrangement text ("Bo'Bo'")
    std::uint8_t NPoweredAxles = 0;                       // powered axles, from AxleArrangement
    std::uint8_t NAxles = 0;                              // all axles, from AxleArrangement
    std::uint8_t BearingType = 0;                         // 0 plain, 1 roller
    double Ad = 0.0;                                      // stored, no other use
    double Bd = 0.0;                                      // stored, no other use
    std::uint8_t NBpA = 0;                                // brake blocks per axle
    std::int32_t SandCap = 0;                             // sand capacity, in the units of Sand
    std::uint8_t BrakeSystem = 0;                         // TBrakeSystem
    std::uint8_t BrakeType = 0;                           // brake valve, TBrakeType
    std::uint8_t LocalBrake = 0;                          // TLocalBrake
    TIndexedArray<TBrakePosition, -1, 10> BrakePosTable;  // one row per train-brake handle position
    std::uint8_t ASB = 0;              // anti-slip brake: 0 none, 1 Manual, 2 Automatic
    double MBF = 0.0;                  // kN, local brake force on a block set at full handle
    double MaxBP = 0.0;                // MPa, highest brake cylinder pressure
    double BrakeCylForceFactor = 0.0;  // kN per MPa: BCR^2 * 1000 pi * BCM
    double HiPP = 0.0;                 // MPa, brake-pipe pressure released
    double LoPP = 0.0;                 // MPa, brake-pipe pressure fully applied
    double DeltaPP = 0.0;              // MPa, HiPP - LoPP
    double BrakeCylVolume = 0.0;   // m3, BCR^2 * pi * BCD; also the auxiliary reservoir's volume
    double Vv = 0.0;               // m3, main reservoir volume
    std::int32_t BCN = 0;          // brake cylinders
    double BCR = 0.0;              // m, brake cylinder radius
    double BCD = 0.0;              // m, brake cylinder stroke
    double BCM = 0.0;              // brake rigging multiplier
    double MinCP = 0.0;            // MPa, compressor switch-on pressure
    double MaxCP = 0.0;            // MPa, compressor switch-off pressure
    double CompressorSpeed = 0.0;  // air delivered a second at MaxCP (pressure x volume x 10)
    // s, brake delays; the valve uses row 1 + (BrakeStatus & b_on) + 2 BrakeDelayFlag.
    TIndexedArray<double, 1, 4> BDelay;
    std::uint8_t BCPN = 0;                              // train-brake handle positions
    std::uint8_t MCPN = 0;                              // main controller positions
    std::uint8_t SCPN = 0;                              // secondary controller positions
    TIndexedArray<TResistorStep, 0, 64> RList;          // resistor list, one row per relay step
    std::int32_t RListSize = 0;                         // index of the last row of RList
    TIndexedArray<TMotorParams, 0, 8> MotorParamTable;  // one row per field-shunting position
    std::uint8_t PinionTeeth = 0;                       // first number of the gear ratio
    std::uint8_t GearTeeth = 0;                         // second number of the gear ratio
    double Transmission = 0.0;                          // gear ratio GearTeeth / PinionTeeth
    double Volt = 0.0;                                  // V, nominal voltage
    double WindingRes = 0.0;                            // ohm, one motor winding
    double CircuitRes = 0.0;                            // ohm, the rest of the motor circuit
    std::int32_t IminLo = 0;                            // A, relay current threshold, low
    std::int32_t IminHi = 0;                            // A, relay current threshold, high
    std::int32_t ImaxLo = 0;                            // A, overcurrent limit, low
    std::int32_t ImaxHi = 0;                            // A, overcurrent limit, high
    double nmax = 0.0;                                  // rev/s
    double IniCDelay = 0.0;                             // s, delay of the first relay step
    double SCDelay = 0.0;          // s, delay of the relay and before the main switch closes again
    std::uint8_t AutoRelay = 0;    // TAutoRelay
    std::uint8_t CoupledCtrl = 0;  // 0 no, 1 secondary controller coupled to the main one
    std::uint8_t DynamicBrakeType = 0;  // electric brake, TDynamicBrakeType
    std::uint8_t RVent = 0;             // motor ventilators: 0 none, 1 Yes, 2 Automatic
    double RVentnmax = 0.0;             // rev/s
    double RVentCutOff = 0.0;  // ohm, automatic ventilators run only above this starting resistance
    double Ftmax = 0.0;        // N, tractive force of a Dumb engine
    std::int32_t MaxLoad = 0;  // load capacity, in the units of LoadQ
    std::string LoadAccepted;  // names of the loads accepted
    std::string LoadQ;         // unit of the load quantity
    double OverLoadFactor = 0.0;  // allowed overload, a fraction of MaxLoad
    double LoadSpeed = 0.0;       // load units per second, loading
    double UnLoadSpeed = 0.0;     // load units per second, unloading

    // -- running state --
    TLocation Loc;                           // m, position as the last StepMotion was given it
    TLocation Rot;                           // rotation (three reals)
    std::string Name;                        // vehicle name (the driver's log is named after it)
    TIndexedArray<TCoupler, 1, 2> Couplers;  // front (1) and rear (2)
    std::uint8_t AlarmFlag = 0;              // 1 once a fault has raised the alarm
    std::uint8_t SoundFlags = 0;             // bit set of one-shot sound events (s_relay ...)
    double Odometer = 0.0;                   // km
    double Velocity = 0.0;                   // m/s, signed
    double SpeedKmh = 0.0;                   // km/h, absolute
    double Acceleration = 0.0;               // m/s2
    double LateralAcc = 0.0;                 // m/s2
    double WheelRevs = 0.0;                  // 1/s
    double MotorPower = 0.0;                 // W
    double StepDistance = 0.0;               // m
    double BrakeForce = 0.0;                 // N
    double FrictionForce = 0.0;              // N
    double DriveForce = 0.0;                 // N
    double OpposingForce = 0.0;              // N
    double NetForce = 0.0;                   // N
    double BlockForce = 0.0;                 // N
    bool SlipFlag = false;                   // the wheels slip
    std::int8_t SlipDirection = 0;    // side of the speed the slipping wheel is on: +1, -1, 0
    bool SandFlag = false;            // sanding on
    double Sand = 0.0;                // sand left; sanding uses 0.2 a powered axle a second
    double dpBrake = 0.0;             // MPa, change of BrakePress in this step
    double dpPipe = 0.0;              // MPa, change of PipePress from the neighbours in this step
    double dpMainValve = 0.0;         // MPa, change of PipePress by the driver's valve in this step
    double dpLocalValve = 0.0;        // MPa, change by the local brake valve in this step
    double BrakePress = 0.0;          // MPa
    double PipePress = 0.0;           // MPa
    double AuxVolume = 0.0;           // pressure x volume x 10
    double MainReservoirAir = 0.0;    // pressure x volume x 10
    double Compressor = 0.0;          // MPa, main reservoir pressure
    bool CompressorRunning = false;   // the compressor runs
    std::int32_t BrakeCtrlPos = 0;    // train-brake handle position, -1..BCPN
    std::uint8_t LocalBrakePos = 0;   // local brake handle position, 0..10
    std::uint8_t BrakeStatus = 0;     // bit set: b_on, b_release, b_dmg ...
    bool EmergencyBrakeFlag = false;  // emergency brake applied
    std::uint8_t BrakeDelayFlag = 0;  // selects the pair of BDelay in use
    bool BrakesApplied = false;       // brakes applied (the dynamic brake follows it)
    std::uint8_t DamageFlag = 0;      // bit set of damages (dtrain_...)
    TCommand PendingCommand;          // the one incoming command slot
    bool Mains = false;               // main switch closed
    std::uint8_t MainCtrlPos = 0;     // main controller position, 0..MCPN
    std::uint8_t ScndCtrlPos = 0;     // secondary controller position, 0..SCPN
    std::int32_t Reverser = 0;        // -1, 0, 1
    std::int32_t ActiveCab = 0;       // occupied cab: 1, -1, or 0 for none
    double MainsTimer = 0.0;          // s, since the main switch was last switched
    TTrackGeometry TrackGeometry;     // the track as the last StepMotion passed it in
    TTrackCondition TrackCondition;   // the track as the last StepMotion passed it in
    double LineVoltage = 0.0;         // V, supply voltage seen by the vehicle
    TSupply Supply;                   // the supply as the last StepMotion passed it in
    double LineCurrent = 0.0;         // A, current the motors draw from the line
    double MotorRevs = 0.0;           // rev/s, motor speed
    double MotorCurrent = 0.0;        // A, current of one branch, signed
    double TotalCurrent = 0.0;        // A, current of all branches
    double MotorMoment = 0.0;         // N m, moment of one motor
    double WheelMoment = 0.0;         // N m, moment at the wheels of one motor
    double AxleForce = 0.0;           // N, force of one powered axle
    double TractionForce = 0.0;       // N, tractive force of the motors
    std::int32_t Imin = 0;            // A, relay current threshold in use (IminLo or IminHi)
    std::int32_t Imax = 0;            // A, overcurrent limit in use (ImaxLo or ImaxHi)
    double MotorVoltage = 0.0;        // V, voltage across one branch of motors, signed
    std::uint8_t MainCtrlActualPos = 0;  // RList row engaged
    std::uint8_t ScndCtrlActualPos = 0;  // MotorParamTable row engaged
    bool StartDelayFlag = false;         // the starting delay of the relay runs
    double RelayTimer = 0.0;             // s, since the last relay step
    bool AutoRelayFlag = false;          // the automatic relay is engaged
    bool FuseFlag = false;               // the overload relay has tripped
    bool ResistorsFlag = false;          // current flows through starting resistors
    double VentilatorRevs = 0.0;         // rev/s, ventilator speed
    std::int32_t Load = 0;               // amount carried, in the units of LoadQ
    std::string LoadType;                // name of the load carried
    std::int32_t LoadStatus = 0;         // -1 unloading, 1 loading, 0 idle
    double LoadTimer = 0.0;              // s, since the load last changed

    // -- beside the record: diagnostics of the last LoadCharacteristics --
    TLoadDiagnostic LoadDiagnostic;

    // -- record and initialiser (init.cpp) --
    TMoverParameters& InitVehicle(const TLocation& LocInitial, const TLocation& RotInitial,
                                  double VelInitial, const std::string& TypeNameInitial,
                                  const std::string& NameInitial, std::int32_t LoadInitial,
                                  const std::string& LoadTypeInitial, std::int32_t Cab);

    // -- characteristics file (chk_reader.cpp) --
    bool LoadCharacteristics(const std::string& Directory);
    // The same read from exactly FileName, whatever its name (the linter
    // checks the file it is given); ChkFileName becomes FileName.
    bool LoadCharacteristicsFrom(const std::string& FileName);
    // The same read over Text, as if it were the contents of FileName (which
    // the messages name); both forms share ReadCharacteristics.
    bool LoadCharacteristicsText(const std::string& Text, const std::string& FileName);
    // The read itself, over the text File opened; a File that did not open
    // is the file that cannot be read (chk_reader.cpp). When the read ends,
    // and only then, LoadDiagnostic's EndCode and LinesRead take its outcome.
    bool ReadCharacteristics(TTextReader& File);

    // -- parameter check (check.cpp) --
    bool CheckVehicleParameters(bool Ready);

    // -- driver controls (controls.cpp) --
    bool MainCtrlUp(std::uint8_t CtrlSpeed);
    bool MainCtrlDown(std::uint8_t CtrlSpeed);
    bool ScndCtrlUp(std::uint8_t CtrlSpeed);
    bool ScndCtrlDown(std::uint8_t CtrlSpeed);
    bool DirectionForward();
    bool DirectionBackward();
    bool SwitchMains(bool State);
    bool SandOn();
    bool BrakeLevelUp();
    bool BrakeLevelDown();
    bool LocalBrakeUp(std::uint8_t CtrlSpeed);
    bool LocalBrakeDown(std::uint8_t CtrlSpeed);
    bool EmergencyBrakeSwitch(bool Switch);
    bool AntiSlipBrake();
    bool AntiSlipButton();
    bool ReleaseBrakes();
    bool ResetFuse();
    bool ToggleAutoRelay();

    // -- commands between vehicles (commands.cpp) --
    bool BroadcastCommand(const std::string& Command, double Value);
    bool PassCommandOn(const std::string& Command, double Value1, double Value2);
    bool SetCommand(const std::string& Command, double Value1, double Value2);
    bool RunCommand(const std::string& Command, double Value1, double Value2);
    bool RunPendingCommand();
    // Parks a command in the slot (a view: a caller's literal is not made a
    // string on every tick it posts).
    void PostCommand(std::string_view Command, double Value1, double Value2,
                     const TLocation& Location);
    bool LoadStep(const std::string& LoadName, double Speed);

    // -- couplers (couplers.cpp) --
    bool CoupleTo(std::uint8_t CouplerN, TMoverParameters& Neighbour, std::uint8_t Flags);
    double CouplerForce(std::uint8_t CouplerN, double dt);
    void CouplerCollision(std::uint8_t CouplerN, double dt);

    // -- brakes and compressor (brakes.cpp) --
    double LocalBrakeRatio() const;
    double PipeBrakeRatio() const;
    double AuxReservoirPressure() const;
    // The auxiliary reservoir takes the pipe's pressure: a ready vehicle
    // stands charged, and its cylinder has nothing to fill it from the pipe.
    void ChargeAuxReservoir();
    bool RaiseBrakeCylinder(double Step, double Limit);
    bool LowerBrakeCylinder(double Step, double Limit);
    void UpdateCompressor(double dt);
    void UpdateBrakeCylinder(double dt);
    void UpdateBrakePipe(double dt);
    double CalcBrakeForce(const TTrackCondition& Condition);

    // -- electric traction (traction.cpp) --
    void TripFuse();
    std::int32_t AmmeterReading(std::uint8_t AmmeterN) const;
    double CalcMotorCurrent(double n, double U);
    // The line's voltage under a branch current and the current drawn in
    // all, from the supply the last StepMotion passed in.
    double LineVoltageAt(double BranchCurrent, double DrawnCurrent) const;
    // Volts the line takes off a branch of motors at voltage U per ampere
    // of its current, with Branches such branches drawing alike.
    double SupplyShare(double Branches, double U) const;
    // The automatic relay may not step up: the current is missing, or low,
    // for a cause other than the starting resistance.
    bool RelayHeldByCircuit() const;
    double CalcMotorMoment(double I) const;
    bool AutoRelayStep();
    double CalcTractionForce(double dt);

    // -- motion step (motion.cpp) --
    // The bench runs StepForces on every vehicle of the train, then
    // StepMotion on every vehicle, once each per tick and in train order.
    //
    // StepForces: the force pass; no vehicle moves in it.
    //   Reads   Velocity and Loc of this vehicle and of its neighbours (Loc is
    //           the position the last StepMotion was given), the controls,
    //           LineVoltage, Supply, TrackGeometry and TrackCondition as the
    //           last StepMotion left them, the brake cylinder and the couplers.
    //   Writes  MainsTimer, RelayTimer, SpeedKmh, WheelRevs, SlipFlag,
    //           SlipDirection, MotorVoltage and the traction state
    //           (CalcTractionForce), BrakeForce, BlockForce, FrictionForce,
    //           DriveForce, OpposingForce, NetForce; for each coupler with a
    //           neighbour its Force, CDist and CollisionPending, and for a
    //           coupled joint the mirrored force into the neighbour's facing
    //           coupler (which marks the joint as computed for this tick);
    //           an automatic coupler may couple on a hard impact, and a free
    //           neighbour beyond 200 m is forgotten on both sides.
    //
    // StepMotion: the motion pass.
    //   Reads   what the force pass left (NetForce, DriveForce, OpposingForce
    //           and those of rigidly joined neighbours, CollisionPending),
    //           the track, supply and position the caller passes in, the
    //           pending command, the relay, the air and the sand.
    //   Writes  TrackGeometry, TrackCondition, Supply and LineVoltage (kept while
    //           derailed), Loc := NewLoc and Rot := NewRot (NewRot is then
    //           cleared), Acceleration, LateralAcc, Velocity, Odometer, the
    //           derailment bits of DamageFlag with AlarmFlag and Mains, the
    //           speeds of both vehicles of a collision and a coupling that
    //           breaks in it, the motion of rigidly joined neighbours that
    //           have not moved yet (ShareMotion), the couplers' Force
    //           (cleared, so the next force pass computes every joint anew),
    //           the pending command, the relay, compressor, cylinder, pipe
    //           and sand. Returns the distance moved, which the caller adds
    //           to its own record of the position: that record leads, and
    //           Loc trails it by one step.
    void StepForces(double dt);
    double StepMotion(const TTrackGeometry& Geometry, const TTrackCondition& Condition, double dt,
                      const TSupply& GivenSupply, const TLocation& NewLoc, TLocation& NewRot);
    // The stages of StepMotion, in the order it runs them.
    void TakeTrack(const TTrackGeometry& Geometry, const TTrackCondition& Condition,
                   const TSupply& GivenSupply);
    void MoveOwnGroup(const TTrackGeometry& Geometry, const TTrackCondition& Condition, double dt);
    void Accelerate(const TTrackGeometry& Geometry, double V0, double A0, bool Rigid);
    void CheckDerailment(const TTrackCondition& Condition);
    void Derail();
    void Integrate(double V0, double A0, double dt);
    bool ResolveCollisions(double dt);  // true when a collision was pending
    void StepEquipment(double dt);      // load, pending command, relay, air, sand
    double MotionResistance();
    double Adhesion(double Friction) const;
    double WheelRevolutions();
    double WheelSpinStep(double F, double dt, double Revs) const;
    double GroupForce(std::uint8_t Side) const;
    double GroupMass(std::uint8_t Side) const;
    void ShareMotion(std::uint8_t Side, double Distance, double Vel, double LatAcc, double Acc);
    // True when a coupler joins the vehicle rigidly to a neighbour; without
    // one the group sums are the vehicle's own values and nothing is shared.
    bool HasRigidJoint() const;
};

}  // namespace tormola
