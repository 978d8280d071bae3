// The key tables of the sections and the rules beside them: conditions
// between keys, derived values and the section errors.
#include "chk_sections.h"

namespace tormola {

namespace chk {

namespace {

using MoverKey = KeySpec<TMoverParameters>;
using M = TMoverParameters;

// ---------------------------------------------------------------------------
// Keywords.

constexpr KeywordChoice CategoryChoices[] = {{"train", 1}, {"auto", 2}, {"ship", 4}};
// The one set here that raises an error: a missing or unknown category keeps CategoryFlag as it
// was and fails the read with -7.
constexpr KeywordSet CategoryWords{CategoryChoices, 0, true, -7};

constexpr KeywordChoice BearingChoices[] = {{"Roll", 1}};
// With no further arguments, any other text, or no key, stores 0 without an error. The sets below
// that are built the same way share this rule.
constexpr KeywordSet BearingWords{BearingChoices};

constexpr KeywordChoice BrakeTypeChoices[] = {
    {"Oerlikon", OerlikonValve}, {"Knorr", KnorrValve}, {"WeLu", WeLuValve}};
constexpr KeywordSet BrakeTypeWords{BrakeTypeChoices};

constexpr KeywordChoice CouplerChoices[] = {
    {"Automatic", ctAutomatic},     {"Screw", ctScrew}, {"Chain", ctChain}, {"Bare", ctBare},
    {"Articulated", ctArticulated},
};
constexpr KeywordSet CouplerWords{CouplerChoices};

constexpr KeywordChoice BrakeSystemChoices[] = {{"Pneumatic", PneumaticSystem},
                                                {"ElectroPneumatic", ElectroPneumaticSystem}};
constexpr KeywordSet BrakeSystemWords{BrakeSystemChoices};

// Another text leaves the anti-slip brake as it was.
constexpr KeywordChoice AsbChoices[] = {{"Manual", 1}, {"Automatic", 2}};
// KeepOtherwise makes KeywordOf return no value, and ReadKey then skips the store.
constexpr KeywordSet AsbWords{AsbChoices, 0, true};

constexpr KeywordChoice LocalBrakeChoices[] = {
    {"ManualBrake", ManualBrake},
    {"PneumaticBrake", PneumaticBrake},
    {"HydraulicBrake", HydraulicBrake},
};
constexpr KeywordSet LocalBrakeWords{LocalBrakeChoices};

constexpr KeywordChoice AutoRelayChoices[] = {{"Optional", AutoRelayOptional},
                                              {"Yes", AutoRelayAlways}};
constexpr KeywordSet AutoRelayWords{AutoRelayChoices};

constexpr KeywordChoice YesChoices[] = {{"Yes", 1}};
constexpr KeywordSet YesWords{YesChoices};

constexpr KeywordChoice DynamicBrakeChoices[] = {
    {"Switch", SwitchDynamicBrake},
    {"Reversal", ReversalDynamicBrake},
    {"Automatic", AutomaticDynamicBrake},
};
constexpr KeywordSet DynamicBrakeWords{DynamicBrakeChoices};

constexpr KeywordChoice VentChoices[] = {{"Automatic", 2}, {"Yes", 1}};
// The 0 stored for any other text also decides that ReadRListSection skips the ventilator speed
// keys.
constexpr KeywordSet VentWords{VentChoices};

// ---------------------------------------------------------------------------
// Key tables, each in reading order. Keys that are read only under a
// condition start a table of their own.

constexpr Scale KmhToMs{1.0, 3.6};
// 1500 rev/min is stored as 1500 x 1 / 60 = 25 rev/s.
constexpr Scale PerMinToPerS{1.0, 60.0};
// Kilonewtons to newtons: "kC=5000" is stored as 5000000 N/m.
constexpr Scale Kilo{1000.0, 1.0};

// "Vmax=" is the one scaled key here: 120 km/h is stored as 120 / 3.6 = 33.33 m/s. "PWR=" stays in
// kW.
constexpr MoverKey ParamKeys[] = {
    {"Category=", &M::CategoryFlag, Conv::Keyword, "category", {}, &CategoryWords},
    {"M=", &M::Mass, Conv::RequiredReal, "mass in kg"},
    {"Vmax=", &M::Vmax, Conv::RequiredReal, "maximum speed in km/h", KmhToMs},
    {"PWR=", &M::PWR, Conv::OptionalReal, "nominal power in kW"},
    {"HeatingP=", &M::HeatingP, Conv::OptionalReal, "heating power"},
    {"LightP=", &M::LightP, Conv::OptionalReal, "lighting power"},
    {"SandCap=", &M::SandCap, Conv::OptionalInt, "sand capacity"},
};
// Fits also refuses a scale on a whole-number key, because ReadKey applies Factor to reals only
// and would otherwise drop it silently.
static_assert(AllFit(ParamKeys));

// The other load keys count only for a vehicle that accepts some load.
constexpr MoverKey LoadAcceptedKeys[] = {
    {"LoadAccepted=", &M::LoadAccepted, Conv::Text, "loads accepted"},
};
// Three of these are required, which is why they are kept apart: a vehicle that carries nothing
// may leave them all out without failing.
constexpr MoverKey LoadKeys[] = {
    {"MaxLoad=", &M::MaxLoad, Conv::RequiredInt, "load capacity"},
    {"LoadQ=", &M::LoadQ, Conv::Text, "unit of the load"},
    {"OverLoadFactor=", &M::OverLoadFactor, Conv::OptionalReal, "allowed overload"},
    {"LoadSpeed=", &M::LoadSpeed, Conv::RequiredReal, "loading rate"},
    {"UnLoadSpeed=", &M::UnLoadSpeed, Conv::RequiredReal, "unloading rate"},
};
static_assert(AllFit(LoadAcceptedKeys) && AllFit(LoadKeys));

// These members belong to TDimensions, so the table is read into the vehicle's Dim, while "Cx="
// needs a table for the vehicle itself.
constexpr KeySpec<TDimensions> DimensionKeys[] = {
    {"L=", &TDimensions::Length, Conv::RequiredReal, "length over buffers in m"},
    {"H=", &TDimensions::Height, Conv::RequiredReal, "height in m"},
    {"W=", &TDimensions::Width, Conv::RequiredReal, "width in m"},
};
constexpr MoverKey DragKeys[] = {
    {"Cx=", &M::Cx, Conv::OptionalReal, "air drag coefficient"},
};
static_assert(AllFit(DimensionKeys) && AllFit(DragKeys));

// ReadWheelsSection cuts this table by position: three rows, then "Axle=", then the rest.
// Inserting or moving a row means adjusting those cuts, or the rules for AIM and the axle counts
// run before their values are read.
constexpr MoverKey WheelKeys[] = {
    {"D=", &M::WheelDiameter, Conv::RequiredReal, "wheel diameter in m"},
    {"Tw=", &M::TrackWidth, Conv::RequiredReal, "track width in m"},
    {"AIM=", &M::AIM, Conv::OptionalReal, "axle inertia moment"},
    {"Axle=", &M::AxleArrangement, Conv::Text, "axle arrangement"},
    {"BearingType=", &M::BearingType, Conv::Keyword, "bearings", {}, &BearingWords},
    {"Ad=", &M::Ad, Conv::RequiredReal, "Ad"},
    {"Bd=", &M::Bd, Conv::OptionalReal, "Bd"},
};
static_assert(AllFit(WheelKeys));

constexpr MoverKey BrakeKeys[] = {
    {"BrakeType=", &M::BrakeType, Conv::Keyword, "brake valve", {}, &BrakeTypeWords},
    {"NBpA=", &M::NBpA, Conv::OptionalByte, "brake blocks per axle"},
    {"MBF=", &M::MBF, Conv::OptionalReal, "maximum brake force"},
    {"MaxBP=", &M::MaxBP, Conv::OptionalReal, "maximum brake cylinder pressure in MPa"},
};
// In a table of its own because the count is checked before the cylinder keys are read. It is
// required only when "MaxBP=" is above 0.
constexpr MoverKey BrakeCylinderCountKeys[] = {
    {"BCN=", &M::BCN, Conv::RequiredInt, "number of brake cylinders"},
};
constexpr MoverKey BrakeCylinderKeys[] = {
    {"BCR=", &M::BCR, Conv::RequiredReal, "brake cylinder radius"},
    {"BCD=", &M::BCD, Conv::OptionalReal, "brake cylinder stroke"},
    {"BCM=", &M::BCM, Conv::OptionalReal, "brake rigging multiplier"},
};
constexpr MoverKey CompressorKeys[] = {
    {"Vv=", &M::Vv, Conv::OptionalReal, "main reservoir volume"},
    {"MinCP=", &M::MinCP, Conv::OptionalReal, "compressor switch-on pressure"},
    {"MaxCP=", &M::MaxCP, Conv::OptionalReal, "compressor switch-off pressure"},
    {"CompressorSpeed=", &M::CompressorSpeed, Conv::OptionalReal, "compressor delivery rate"},
};
static_assert(AllFit(BrakeKeys) && AllFit(BrakeCylinderCountKeys) && AllFit(BrakeCylinderKeys) &&
              AllFit(CompressorKeys));

// Read ahead of the other coupler keys, since the type decides whether they are read at all.
constexpr KeySpec<TCoupler> CouplerTypeKeys[] = {
    {"CType=", &TCoupler::CType, Conv::Keyword, "coupler type", {}, &CouplerWords},
};
// Each row must point to a real member: ReadCoupler fetches the members with std::get for a
// double, which throws for another type. Its sign check also covers any row added here, apart from
// the two it exempts by name.
constexpr KeySpec<TCoupler> CouplerKeys[] = {
    {"kC=", &TCoupler::kC, Conv::RequiredReal, "coupling stiffness in kN/m", Kilo},
    {"DmaxC=", &TCoupler::DmaxC, Conv::RequiredReal, "coupling stretch limit in m"},
    {"FmaxC=", &TCoupler::FmaxC, Conv::RequiredReal, "coupling strength in kN", Kilo},
    {"kB=", &TCoupler::kB, Conv::RequiredReal, "buffer stiffness in kN/m", Kilo},
    {"DmaxB=", &TCoupler::DmaxB, Conv::RequiredReal, "buffer travel limit in m"},
    {"FmaxB=", &TCoupler::FmaxB, Conv::RequiredReal, "buffer force rating in kN", Kilo},
    {"beta=", &TCoupler::beta, Conv::OptionalReal, "damping factor"},
};
static_assert(AllFit(CouplerTypeKeys) && AllFit(CouplerKeys));

constexpr MoverKey BrakeSystemKeys[] = {
    {"BrakeSystem=", &M::BrakeSystem, Conv::Keyword, "brake system", {}, &BrakeSystemWords},
};
// The count is read alone because the brake delays and "ASB=" are read only when it is above 0.
constexpr MoverKey BrakePositionCountKeys[] = {
    {"BCPN=", &M::BCPN, Conv::OptionalByte, "train-brake positions"},
};
// After the four brake delays, which are indexed and so read by code.
constexpr MoverKey AntiSlipKeys[] = {
    {"ASB=", &M::ASB, Conv::Keyword, "anti-slip brake", {}, &AsbWords},
};
constexpr MoverKey ControllerKeys[] = {
    {"LocalBrake=", &M::LocalBrake, Conv::Keyword, "local brake", {}, &LocalBrakeWords},
    {"MCPN=", &M::MCPN, Conv::OptionalByte, "main controller positions"},
    {"SCPN=", &M::SCPN, Conv::OptionalByte, "field-shunting positions"},
    {"AutoRelay=", &M::AutoRelay, Conv::Keyword, "automatic relay", {}, &AutoRelayWords},
    {"CoupledCtrl=", &M::CoupledCtrl, Conv::Keyword, "coupled controllers", {}, &YesWords},
    {"IniCDelay=", &M::IniCDelay, Conv::OptionalReal, "first relay step delay in s"},
    {"SCDelay=", &M::SCDelay, Conv::OptionalReal, "relay step delay in s"},
};
static_assert(AllFit(BrakeSystemKeys) && AllFit(BrakePositionCountKeys) && AllFit(AntiSlipKeys) &&
              AllFit(ControllerKeys));

constexpr MoverKey DumbEngineKeys[] = {
    {"Ftmax=", &M::Ftmax, Conv::RequiredReal, "maximum tractive force in N"},
};
// For a series motor drive, around the gear ratio (which is code).
constexpr MoverKey MotorVoltageKeys[] = {
    {"Volt=", &M::Volt, Conv::OptionalReal, "nominal voltage"},
};
// "nmax=" is required and arrives in revolutions per second; the other two may be absent.
constexpr MoverKey MotorKeys[] = {
    {"WindingRes=", &M::WindingRes, Conv::OptionalReal, "winding resistance in ohm"},
    {"nmax=", &M::nmax, Conv::RequiredReal, "maximum motor speed in rev/min", PerMinToPerS},
    {"DynamicBrakeType=",
     &M::DynamicBrakeType,
     Conv::Keyword,
     "electric brake",
     {},
     &DynamicBrakeWords},
};
static_assert(AllFit(DumbEngineKeys) && AllFit(MotorVoltageKeys) && AllFit(MotorKeys));

// Of each pair of currents the low value is required, because ReadCircuitSection starts Imin and
// Imax from it, while an absent high value gives 0.
constexpr MoverKey CircuitKeys[] = {
    {"CircuitRes=", &M::CircuitRes, Conv::OptionalReal, "circuit resistance in ohm"},
    {"IminLo=", &M::IminLo, Conv::RequiredInt, "low relay current in A"},
    {"IminHi=", &M::IminHi, Conv::OptionalInt, "high relay current in A"},
    {"ImaxLo=", &M::ImaxLo, Conv::RequiredInt, "low overcurrent limit in A"},
    {"ImaxHi=", &M::ImaxHi, Conv::OptionalInt, "high overcurrent limit in A"},
};
static_assert(AllFit(CircuitKeys));

constexpr MoverKey VentKeys[] = {
    {"RVent=", &M::RVent, Conv::Keyword, "motor ventilators", {}, &VentWords},
};
// "RVentnmax=" is required, so this table may be read only for a vehicle that has ventilators.
constexpr MoverKey VentSpeedKeys[] = {
    {"RVentnmax=", &M::RVentnmax, Conv::RequiredReal, "ventilator speed in rev/min", PerMinToPerS},
    {"RVentCutOff=", &M::RVentCutOff, Conv::OptionalReal, "ventilator cut-off"},
};
constexpr MoverKey RListSizeKeys[] = {
    {"Size=", &M::RListSize, Conv::OptionalByte, "last row of the resistor list"},
};
static_assert(AllFit(VentKeys) && AllFit(VentSpeedKeys) && AllFit(RListSizeKeys));

// Capacities of the tables the file fills.
constexpr int MaxRListSize = 64;
// A byte can hold up to 255, so the section readers compare the counts with these limits before
// they start a table reader.
constexpr int MaxBrakePositions = 10;  // BrakePosTable holds -1..10
constexpr int MaxScndPositions = 8;    // MotorParamTable holds 0..8

// Turns a table into the span ReadKeys takes; the compiler cannot deduce Rec from an array passed
// straight to a span parameter.
template <class Rec, std::size_t N>
void Read(const KeyLine& L, Rec& R, const KeySpec<Rec> (&Keys)[N])
{
    ReadKeys(L, R, std::span<const KeySpec<Rec>>(Keys));
}

// Reads the coupler of one end. For a rigid joint only CType changes, and the other values of C
// stay as they were.
void ReadCoupler(ReadState& S, const std::string& Line, TCoupler& C)
{
    const KeyLine L = S.Line(Line);
    Read(L, C, CouplerTypeKeys);
    // A rigid joint carries no force, so it has no stiffness values.
    if (C.CType == ctBare || C.CType == ctArticulated) return;
    Read(L, C, CouplerKeys);
    // A negative spring, damper or rating pushes where it should hold: the
    // joint runs away within a few steps.
    for (const auto& K : CouplerKeys) {
        // The stored value is already scaled, but Kilo is positive, so the sign is that of the
        // file.
        const double Value = C.*std::get<double TCoupler::*>(K.Field);
        // std::string makes this a comparison of texts; two const char pointers would compare
        // addresses. The stretch and travel limits are exempt from the check.
        if (Value < 0 && K.Key != std::string("DmaxC=") && K.Key != std::string("DmaxB="))
            FailNegative(L, K.Key, K.Meaning);
    }
}

// "Trans=a:b": a pinion teeth, b gear teeth.
void ReadGearRatio(const KeyLine& L, TMoverParameters& V, const std::string& Value)
{
    const std::size_t Colon = Value.find(':');
    // Checks the gear teeth first, then the pinion teeth. Without a colon the whole value is the
    // gear and the second text is empty. An empty or malformed text has no number, so it is not
    // reported here.
    for (const std::string& Teeth :
         {Colon == std::string::npos ? Value : Value.substr(Colon + 1),
          Colon == std::string::npos ? std::string() : Value.substr(0, Colon)}) {
        if (const auto Number = WholeNumberOf(Teeth); Number && (*Number < 0 || *Number > 255))
            FailOutOfRange(L, "Trans=", "gear teeth", Teeth, 0, 255);
    }
    // "Trans=18:64" gives 18 pinion teeth, 64 gear teeth and a transmission of 64 / 18 = 3.56.
    // "Trans=64" gives 64 gear teeth, no pinion and a transmission of 1.
    if (Colon != std::string::npos) {
        V.GearTeeth = StrToByteQuiet(Value.substr(Colon + 1));
        V.PinionTeeth = StrToByteQuiet(Value.substr(0, Colon));
    } else {
        V.GearTeeth = StrToByteQuiet(Value);
        V.PinionTeeth = 0;
    }
    // The test for a pinion avoids a division by zero, and the cast avoids a whole-number
    // division, which would turn 3.56 into 3. Without a value for "Trans=" the transmission keeps
    // what it held.
    if (!Value.empty())
        V.Transmission = V.PinionTeeth > 0 ? static_cast<double>(V.GearTeeth) / V.PinionTeeth : 1.0;
}

}  // namespace

// Marks the section as met before reading its keys. CheckSectionsSeen accepts a file only when
// SectionFlags is exactly ParamSeen and DimensionsSeen together.
void ReadParamSection(ReadState& S, const std::string& Line)
{
    ChangeFlag(S.SectionFlags, ParamSeen);
    Read(S.Line(Line), S.Vehicle, ParamKeys);
}

void ReadLoadSection(ReadState& S, const std::string& Line)
{
    const KeyLine L = S.Line(Line);
    Read(L, S.Vehicle, LoadAcceptedKeys);
    // LoadAccepted has just been overwritten from this line, empty when the key is absent, so an
    // earlier line's value cannot cause the required load keys to be read.
    if (!S.Vehicle.LoadAccepted.empty()) Read(L, S.Vehicle, LoadKeys);
}

void ReadDimensionsSection(ReadState& S, const std::string& Line)
{
    ChangeFlag(S.SectionFlags, DimensionsSeen);
    const KeyLine L = S.Line(Line);
    Read(L, S.Vehicle.Dim, DimensionKeys);
    Read(L, S.Vehicle, DragKeys);
    // An absent, malformed or zero "Cx=" arrives here as 0 and takes the default.
    if (S.Vehicle.Cx == 0.0) S.Vehicle.Cx = 0.3;
}

void ReadWheelsSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    const std::span<const MoverKey> Keys(WheelKeys);
    // D=, Tw=, AIM=, Axle=, then the rest; the rules follow their keys.
    ReadKeys(L, V, Keys.first(3));
    // "AIM=" is optional and gives 0 when absent or malformed, so such a file gets 1.0, as does
    // one with a negative value.
    if (V.AIM <= 0.0) V.AIM = 1.0;
    ReadKeys(L, V, Keys.subspan(3, 1));
    // Both counts need the text read just above. "Bo'Bo'" gives 2 + 2 = 4 powered axles and 4 in
    // all; "1'C" gives 3 powered axles and 1 unpowered, again 4.
    V.NPoweredAxles = PoweredAxleCount(V.AxleArrangement);
    V.NAxles = static_cast<std::uint8_t>(V.NPoweredAxles + UnpoweredAxleCount(V.AxleArrangement));
    if (V.NAxles == 0)
        Fail(L, -1, "Axle=",
             Quoted("Axle=") + " gives no axle at all: " + Quoted(V.AxleArrangement) +
                 " has no capital letter (powered axles) and no digit 1-9 (unpowered axles).");
    // Still read after a failed axle count: Fail records the failure and does not leave the
    // function.
    ReadKeys(L, V, Keys.subspan(4));
}

// Works in steps, since each depends on values read before: the general keys, then the cylinder
// count if there is brake pressure, then the cylinders if the count is usable. The pipe pressures
// and compressor keys are read in every case.
void ReadBrakeSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    Read(L, V, BrakeKeys);
    if (V.MaxBP > 0.0) {
        Read(L, V, BrakeCylinderCountKeys);
        // A value that is no whole number has been reported as such; like
        // one below 1 it reads no cylinder.
        std::int32_t Cylinders = 0;
        // The value is parsed a second time because a failed read of "BCN=" stores 0, just as
        // "BCN=0" does. Without this, a malformed count would also be given the -5 failure below.
        const bool Counted = ParseInt32(ValueOf(L, "BCN="), Cylinders) == 0;
        if (Counted && V.BCN < 1) {
            Fail(L, -5, "BCN=",
                 Quoted("BCN=") + " (number of brake cylinders) must be at least 1 when " +
                     Quoted("MaxBP=") + " is above 0.");
        } else if (Counted) {
            Read(L, V, BrakeCylinderKeys);
            // Piston area times 1000 and the rigging multiplier: "BCR=0.2" and "BCM=10" give 0.04
            // x 3141.59 x 10 = 1256.6. An absent "BCM=" counts as 0 and makes the factor 0.
            V.BrakeCylForceFactor = V.BCR * V.BCR * (1000.0 * Pi) * V.BCM;
            // Piston area times stroke: a radius of 0.2 and a stroke of 0.2 give 0.0251.
            V.BrakeCylVolume = V.BCR * V.BCR * Pi * V.BCD;
        }
    } else {
        // Without brake pressure the cylinders exert no force. BrakeCylVolume and the cylinder
        // values are not reset.
        V.BrakeCylForceFactor = 0.0;
    }
    // Absent pipe pressures take the usual 0.5 / 0.34 MPa; a key with an
    // empty value is an explicit 0.
    V.HiPP = WordOf(L, "HiPP=").empty() ? 0.5 : StrToRealQuiet(ValueOf(L, "HiPP="));
    // HiPP has to be settled first, because the default is limited by it. With "HiPP=0.3" and no
    // "LoPP=", LoPP becomes 0.3 and DeltaPP 0, where a plain 0.34 would make DeltaPP negative.
    // With neither key DeltaPP is 0.16.
    V.LoPP = WordOf(L, "LoPP=").empty() ? MinReal(0.34, V.HiPP)
                                        : StrToRealQuiet(ValueOf(L, "LoPP="));
    V.DeltaPP = V.HiPP - V.LoPP;
    Read(L, V, CompressorKeys);
}

// Handles both "BuffCoupl." and "BuffCoupl1.". The dot tells them apart: "BuffCoupl." does not
// occur inside "BuffCoupl1.", so that marker leaves the rear coupler alone.
void ReadFrontCouplerSection(ReadState& S, const std::string& Line)
{
    ReadCoupler(S, Line, S.Vehicle.Couplers[1]);
    // "BuffCoupl." describes both ends at once.
    if (Line.find("BuffCoupl.") != std::string::npos) {
        const TCoupler& Front = S.Vehicle.Couplers[1];
        TCoupler& Rear = S.Vehicle.Couplers[2];
        // Copies just the members that the two coupler tables fill. A key added to those tables
        // needs a line here as well, or the rear end would miss it.
        Rear.kC = Front.kC;
        Rear.DmaxC = Front.DmaxC;
        Rear.FmaxC = Front.FmaxC;
        Rear.kB = Front.kB;
        Rear.DmaxB = Front.DmaxB;
        Rear.FmaxB = Front.FmaxB;
        Rear.beta = Front.beta;
        Rear.CType = Front.CType;
    }
}

// The sections are applied in file order, so a line for the rear end after a "BuffCoupl." line
// replaces values copied from the front.
void ReadRearCouplerSection(ReadState& S, const std::string& Line)
{
    ReadCoupler(S, Line, S.Vehicle.Couplers[2]);
}

void ReadCntrlSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    Read(L, V, BrakeSystemKeys);
    // Without a brake system BCPN, the delays and ASB are not read and keep what they held.
    if (V.BrakeSystem != NoBrakeSystem) {
        Read(L, V, BrakePositionCountKeys);
        if (V.BCPN > 0) {
            for (int i = 1; i <= 4; ++i) {
                // Stripping the padded number leaves one digit, so the keys are "BDelay1=" to
                // "BDelay4=". BuildCatalogue lists the same four by hand.
                const std::string Key = "BDelay" + StripSpaces(ByteToStr2(i), -1) + "=";
                const std::string Value = ValueOf(L, Key);
                // "BDelay2=300" is reported here; its low 8 bits would otherwise pass as a delay
                // of 44 s. A malformed text has no number and quietly gives 0.
                if (const auto Number = WholeNumberOf(Value);
                    Number && (*Number < 0 || *Number > 255))
                    FailOutOfRange(L, Key, "brake delay in s", Value, 0, 255);
                V.BDelay[i] = StrToByteQuiet(Value);
            }
            Read(L, V, AntiSlipKeys);
        }
    }
    // Read whether or not the vehicle has a brake system.
    Read(L, V, ControllerKeys);

    // The tables hold the positions -1..10 and 0..8; a file that needs more
    // is refused rather than cut short.
    if (V.SCPN > MaxScndPositions)
        Fail(L, peTooManyScndPos, "SCPN=",
             Quoted("SCPN=") + " is " + std::to_string(V.SCPN) + ", but at most " +
                 std::to_string(MaxScndPositions) + " field-shunting positions can be described.");
    // Returning here keeps ReadBrakePositionTable from being started with more positions than
    // BrakePosTable can hold.
    if (V.BCPN > MaxBrakePositions) {
        Fail(L, peTooManyBrakePos, "BCPN=",
             Quoted("BCPN=") + " is " + std::to_string(V.BCPN) + ", but at most " +
                 std::to_string(MaxBrakePositions) + " train-brake positions can be described.");
        return;
    }
    // A count beyond its byte has been reported; its low 8 bits say nothing.
    if (const auto Count = WholeNumberOf(ValueOf(L, "BCPN="));
        Count && (*Count < 0 || *Count > 255))
        return;
    // "BCPN=260" has left 4 in the byte. Without the return above, a table of 4 positions would be
    // read for it.
    if (V.BCPN > 0) ReadBrakePositionTable(S);
}

// Stores the engine type first, since it selects the keys. A later "MotorParamTable:" depends on
// the type set here.
void ReadEngineSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    V.EngineType = EngineTypeOf(ValueOf(L, "EngineType="));
    if (V.EngineType == Dumb) {
        Read(L, V, DumbEngineKeys);
    } else if (V.EngineType == ElectricSeriesMotor) {
        Read(L, V, MotorVoltageKeys);
        ReadGearRatio(L, V, ValueOf(L, "Trans="));
        Read(L, V, MotorKeys);
        // An absent or malformed "WindingRes=" has given 0; the small default keeps the resistance
        // from being zero.
        if (V.WindingRes == 0.0) V.WindingRes = 0.01;
    } else {
        // EngineType no longer holds the word itself, so the text is fetched again to tell a
        // missing key from a word that is not modelled. "DieselEngine", for example, is a known
        // word but still ends here.
        const std::string Given = ValueOf(L, "EngineType=");
        Fail(L, -13, "EngineType=",
             Quoted("EngineType=") + (Given.empty() ? " is missing" : " is " + Quoted(Given)) +
                 "; the bench models Dumb and ElectricSeriesMotor engines only.");
    }
}

// Checks what earlier sections have set before it starts the table. An "Engine:" on the same line
// also counts as earlier, because the reader goes through the markers in a fixed order with
// "Engine:" first.
void ReadMotorParamSection(ReadState& S, const std::string& Line)
{
    const KeyLine L = S.Line(Line);
    if (S.Vehicle.EngineType != ElectricSeriesMotor) {
        Fail(L, -3, "MotorParamTable:",
             Quoted("MotorParamTable:") + " needs " + Quoted("EngineType=ElectricSeriesMotor") +
                 " on an earlier " + Quoted("Engine:") + " line.");
        return;
    }
    // Tests the vehicle's SCPN again, wherever it came from, so that ReadMotorParamTable is not
    // started with a count beyond its rows 0 to 8.
    if (S.Vehicle.SCPN > MaxScndPositions) {
        Fail(L, peTooManyScndPos, "SCPN=",
             Quoted("SCPN=") + " is " + std::to_string(S.Vehicle.SCPN) +
                 ", more rows than the motor parameter table holds.");
        return;
    }
    ReadMotorParamTable(S);
}

void ReadCircuitSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    Read(S.Line(Line), V, CircuitKeys);
    // Both working limits start at their low settings, so they must be taken after the table has
    // been read.
    V.Imin = V.IminLo;
    V.Imax = V.ImaxLo;
}

void ReadRListSection(ReadState& S, const std::string& Line)
{
    TMoverParameters& V = S.Vehicle;
    const KeyLine L = S.Line(Line);
    Read(L, V, VentKeys);
    // A vehicle without ventilators may leave out "RVentnmax=", although that key is required once
    // it is read.
    if (V.RVent != 0) Read(L, V, VentSpeedKeys);
    Read(L, V, RListSizeKeys);
    // A size beyond its byte has been reported; its low 8 bits say nothing.
    if (const auto Size = WholeNumberOf(ValueOf(L, "Size=")); Size && (*Size < 0 || *Size > 255))
        return;
    // Sees only sizes that fit a byte: "Size=100" is refused here, while "Size=300" would have
    // left 44, passed this test and read a wrong list, had it not been stopped above.
    if (V.RListSize > MaxRListSize) {
        Fail(L, -4, "Size=",
             Quoted("Size=") + " (last row of the resistor list) is " +
                 std::to_string(V.RListSize) + ", above the " + std::to_string(MaxRListSize) +
                 " rows the list holds.");
        return;
    }
    // Also reached with an absent or malformed "Size=", which gives an RListSize of 0.
    ReadResistorList(S);
}

namespace {

// Lists a table for the catalogue. These keys take no prefix, so the full and the bare key are the
// same text.
template <class Rec, std::size_t N>
void Append(std::vector<CatalogueKey>& Keys, const KeySpec<Rec> (&Table)[N])
{
    for (const auto& K : Table) Keys.push_back({K.Key, K.Key, K.Kind, K.Meaning, K.Words});
}

// For keys that a section reader handles in code. No table ties them to that reader, so the two
// must be kept in step by hand.
void Append(std::vector<CatalogueKey>& Keys, const char* Key, Conv Kind, const char* Meaning,
            const KeywordSet* Words = nullptr)
{
    Keys.push_back({Key, Key, Kind, Meaning, Words});
}

std::vector<CatalogueKey> CouplerCatalogue()
{
    std::vector<CatalogueKey> Keys;
    Append(Keys, CouplerTypeKeys);
    Append(Keys, CouplerKeys);
    return Keys;
}

// Lists each section with the keys it may read, including those read only under a condition. A key
// missing here is still read from a file, but users of the catalogue do not learn of it.
std::vector<CatalogueSection> BuildCatalogue()
{
    std::vector<CatalogueSection> Sections;
    // The reference points into Sections, and the next call may move its elements. Each section
    // must therefore be filled before Add is called again, as is done below.
    const auto Add = [&](const char* Marker) -> std::vector<CatalogueKey>& {
        Sections.push_back({Marker, {}});
        return Sections.back().Keys;
    };
    Append(Add("Param."), ParamKeys);
    auto& Load = Add("Load:");
    Append(Load, LoadAcceptedKeys);
    Append(Load, LoadKeys);
    auto& Dimensions = Add("Dimensions:");
    Append(Dimensions, DimensionKeys);
    Append(Dimensions, DragKeys);
    Append(Add("Wheels:"), WheelKeys);
    // The pipe pressures are read by code: their absence has a meaning.
    auto& Brake = Add("Brake:");
    Append(Brake, BrakeKeys);
    Append(Brake, BrakeCylinderCountKeys);
    Append(Brake, BrakeCylinderKeys);
    Append(Brake, "HiPP=", Conv::OptionalReal, "released brake-pipe pressure in MPa");
    Append(Brake, "LoPP=", Conv::OptionalReal, "fully applied brake-pipe pressure in MPa");
    Append(Brake, CompressorKeys);
    Add("BuffCoupl.") = CouplerCatalogue();
    Add("BuffCoupl1.") = CouplerCatalogue();
    Add("BuffCoupl2.") = CouplerCatalogue();
    // The brake delays are indexed keys, read by code.
    auto& Cntrl = Add("Cntrl.");
    Append(Cntrl, BrakeSystemKeys);
    Append(Cntrl, BrakePositionCountKeys);
    for (const char* Delay : {"BDelay1=", "BDelay2=", "BDelay3=", "BDelay4="})
        Append(Cntrl, Delay, Conv::OptionalByte, "brake delay in s");
    Append(Cntrl, AntiSlipKeys);
    Append(Cntrl, ControllerKeys);
    for (const char* Marker : {"Light:", "Clima:", "Power:"})
        Add(Marker) = PowerSectionKeys(Marker);
    // The engine type and the gear ratio are read by code.
    auto& Engine = Add("Engine:");
    Append(Engine, "EngineType=", Conv::Keyword, "engine type", &EngineTypeWords());
    Append(Engine, DumbEngineKeys);
    Append(Engine, MotorVoltageKeys);
    // Listed as a text because "18:64" is not a number.
    Append(Engine, "Trans=", Conv::Text, "gear ratio pinion:gear");
    Append(Engine, MotorKeys);
    // Its rows are not key texts, so the section appears with an empty key list.
    Add("MotorParamTable:");
    Append(Add("Circuit:"), CircuitKeys);
    auto& RListKeys = Add("RList:");
    Append(RListKeys, VentKeys);
    Append(RListKeys, VentSpeedKeys);
    Append(RListKeys, RListSizeKeys);
    return Sections;
}

}  // namespace

const std::vector<CatalogueSection>& SectionCatalogue()
{
    // Built once, at the first call; later calls return the same list, so references to it stay
    // valid.
    static const std::vector<CatalogueSection> Catalogue = BuildCatalogue();
    return Catalogue;
}

}  // namespace chk

// Axle arrangement: capital letters count powered axles (A = 1, B = 2, ...),
// digits unpowered ones; both sums are 8-bit.
std::uint8_t PoweredAxleCount(const std::string& AxleArrangement)
{
    std::uint8_t Count = 0;
    // The range test skips everything but capitals, so the "o" and the apostrophes of "Bo'Bo'" add
    // nothing. A sum above 255 wraps round: ten times "Z" is 260 and gives 4.
    for (const char C : AxleArrangement)
        if (C >= 'A' && C <= 'Z') Count = static_cast<std::uint8_t>(Count + (C - 'A' + 1));
    return Count;
}

std::uint8_t UnpoweredAxleCount(const std::string& AxleArrangement)
{
    std::uint8_t Count = 0;
    for (const char C : AxleArrangement)
        if (C >= '1' && C <= '9') Count = static_cast<std::uint8_t>(Count + (C - '0'));
    return Count;
}

}  // namespace tormola
